#pragma once
// The widget-free logic of the plug-in dialogs: "VST Plugin" (LSEVSTPluginDlg) with its
// configuration "VST Configuration" (LVSTEditor), and "LV2 Plugins" (LSELV2PluginDlg) with a
// plug-in's own X11 user interface or, without one, the generic dialog of its control ports. The
// Qt dialogs show these forms; tests drive them through the scripted user interface.
//
// Lists come from the scan of LPluginScan.h (children, a cache, a blacklist); a plug-in that
// failed its scan is left out with a note. What a configuration sets is kept for the run and
// given to every instance that processes (LVSTInstance.h, LLV2Host.h).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/LLV2Host.h"
#include "plugins/LPluginScan.h"
#include "plugins/LVSTInstance.h"

namespace sonetto {

class LUserInterface;

// The folder a VST dialog starts in when "VSTFolder" is empty: the first existing of $VST_PATH
// (its first entry that exists), ~/.vst and the system's folders (/usr/local/lib/vst,
// /usr/lib/vst, the same with lxvst); empty when none exists.
std::string DefaultVSTFolder();

// The "*.so" files of a folder (regular files, symbolic links to them included), by name, joined
// with the folder ("/" inserted unless it ends with one).
std::vector<std::string> VSTFolderFiles(const std::string& folder);

// The "VST Plugin" dialog's form.
class LVSTPluginForm {
public:
    struct Entry {
        std::string path;
        std::string name; // the plug-in's name, or the file name without its last extension
    };

    explicit LVSTPluginForm(LUserInterface& ui);

    // The folder from "VSTFolder" (or DefaultVSTFolder()), then the list.
    void Open();
    const std::string& Folder() const { return m_folder; }
    // A folder typed or chosen with "...": the list is rebuilt.
    void SetFolder(std::string folder);
    // Scans the folder's libraries (UpdateVSTPluginsList); the first entry is selected.
    void UpdateVSTPluginsList();
    const std::vector<Entry>& Entries() const { return m_entries; }
    // One line per file left out because it failed its scan now or before.
    const std::vector<std::string>& Notes() const { return m_notes; }
    int Selected() const { return m_selected; }
    void Select(int index);
    // "Settings" is enabled while an entry is selected.
    bool CanConfigure() const { return m_selected >= 0; }
    // Opens the configuration of the selected plug-in.
    void Settings();
    // OK: false (the dialog stays open) with no entry selected; otherwise stores the folder into
    // "VSTFolder".
    bool Ok();
    std::string SelectedPath() const;

    // The scan's options (the program, the time per child); tests set them.
    LPluginScan& ScanOptions() { return m_scan; }

private:
    LUserInterface& m_ui;
    std::string m_folder;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_notes;
    int m_selected = -1;
    LPluginScan m_scan;
};

// "VST Configuration" on a temporary instance of a plug-in (11025 Hz): the plug-in's own editor
// when it has one, else the list of its parameters. What it leaves is kept for the run: the
// parameter list's values on OK, the editor's (parameters and chunk) when it closes.
class LVSTEditorForm {
public:
    struct Row {
        std::string name;
        float value = 0.0f;
    };

    LVSTEditorForm(std::string path, std::unique_ptr<LVSTInstance> instance);
    ~LVSTEditorForm();
    LVSTEditorForm(const LVSTEditorForm&) = delete;
    LVSTEditorForm& operator=(const LVSTEditorForm&) = delete;

    // The configuration of a path (LSRCVSTPlugin::DisplayEditor): runs the dialog on a temporary
    // instance; nothing happens when the library does not load.
    static void DisplayEditor(LUserInterface& ui, const std::string& path);

    const std::string& Path() const { return m_path; }
    bool HasEditor() const { return m_instance->HasEditor(); }
    const std::vector<Row>& Rows() const { return m_rows; }
    // A value as the list shows it ("%f").
    static std::string ValueText(float value);
    // A row's new value from the text dialog, read as a number (text that is none reads 0).
    void SetRowText(size_t row, std::string_view text);
    // OK of the parameter list: every row's value is set on the instance, and kept for the run.
    void Ok();

    // The plug-in's editor, with the window `parent` (an X11 window id) as its parent (opcode 14);
    // false when the plug-in refuses.
    bool OpenEditor(uintptr_t parent);
    // The size the editor asks for (opcode 13); 0 x 0 when it does not say.
    void EditorSize(int& width, int& height);
    // Opcode 19, on a timer while the editor is open.
    void IdleEditor();
    // Opcode 15 before the editor's window goes; what the editor set is kept for the run.
    void CloseEditor();

private:
    std::string m_path;
    std::unique_ptr<LVSTInstance> m_instance;
    std::vector<Row> m_rows;
    bool m_editorOpen = false;
};

// The "LV2 Plugins" dialog's form: every LV2 effect by name, those the host cannot run (or that
// failed their scan) disabled with the reason.
class LLV2PluginForm {
public:
    struct Entry {
        std::string uri;
        std::string name;
        bool enabled = true;
        std::string reason; // why it is disabled
    };

    explicit LLV2PluginForm(LUserInterface& ui);

    // Scans the plug-ins not yet known (in children) and lists them; the first enabled entry is
    // selected.
    void Open();
    const std::vector<Entry>& Entries() const { return m_entries; }
    const std::vector<std::string>& Notes() const { return m_notes; }
    int Selected() const { return m_selected; }
    void Select(int index);
    bool CanConfigure() const;
    // Settings: the plug-in's own X11 user interface, else the generic dialog of its controls.
    void Settings();
    // OK: false (the dialog stays open) unless an enabled entry is selected.
    bool Ok() const;
    std::string SelectedUri() const;

    LPluginScan& ScanOptions() { return m_scan; }

private:
    LUserInterface& m_ui;
    std::vector<Entry> m_entries;
    std::vector<std::string> m_notes;
    int m_selected = -1;
    LPluginScan m_scan;
};

// The generic dialog of an LV2 plug-in's control inputs, starting at the run's values.
class LLV2ControlsForm {
public:
    struct Row {
        uint32_t port = 0;
        std::string name;
        float minimum = 0.0f;
        float maximum = 1.0f;
        float value = 0.0f;
        bool toggled = false;
        bool integer = false;
    };

    explicit LLV2ControlsForm(const LLV2PluginInfo& info);
    const std::string& Name() const { return m_name; }
    const std::vector<Row>& Rows() const { return m_rows; }
    // A row's new value, held within its range (whole for integer and toggled ports).
    void SetValue(size_t row, float value);
    // OK: the values are kept for the run.
    void Ok();

private:
    std::string m_uri;
    std::string m_name;
    std::vector<Row> m_rows;
};

// A plug-in's own X11 user interface on a temporary instance. The interface's control changes
// reach the instance and, when it closes, the run's values.
class LLV2UIForm {
public:
    LLV2UIForm(const LLV2PluginInfo& info, std::unique_ptr<LLV2Instance> instance);
    ~LLV2UIForm();
    LLV2UIForm(const LLV2UIForm&) = delete;
    LLV2UIForm& operator=(const LLV2UIForm&) = delete;

    const std::string& Name() const { return m_info.name; }
    // Loads the interface into the window `parent` (an X11 window id); false (with the reason)
    // when it cannot.
    bool Open(uintptr_t parent, std::string& problem);
    // Idles the interface; false once it asks to be closed.
    bool Idle();
    // The size the interface asked for; 0 x 0 when it did not.
    void RequestedSize(int& width, int& height) const;
    // Cleans the interface up; the controls are kept for the run.
    void Close();

    // The interface's write function (port, value) for control ports.
    void PortWritten(uint32_t port, float value);
    void Resized(int width, int height);

private:
    LLV2PluginInfo m_info;
    std::unique_ptr<LLV2Instance> m_instance;
    LLV2Controls m_controls;
    void* m_library = nullptr;
    const void* m_descriptor = nullptr;
    void* m_handle = nullptr;
    void* m_widget = nullptr;
    int m_width = 0;
    int m_height = 0;
    struct LFeatures;
    std::unique_ptr<LFeatures> m_features;
};

} // namespace sonetto
