/*
 * Lists the VST files of a folder or the LV2 effects of the system, lets one be selected, and
 * edits its settings. A listing collects scan targets, runs the scan, then turns the outcomes into
 * entries or into notes on what was skipped. Settings shows the plug-in's own interface on a live
 * instance, or plain rows of values when there is none. Edited values go into the run settings
 * kept per path or URI as soon as that editor ends, independent of the Ok of the list dialog.
 */
#include "plugins/LPluginForms.h"

#include <dirent.h>
#include <dlfcn.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/LSettingKeys.h"
#include "base/LPath.h"
#include "base/LTrace.h"
#include "controller/LUserInterface.h"
#include "plugins/LSRCVSTPlugin.h"
#include "process/LHeadlessProgress.h"

namespace sonetto {

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    // stat follows symbolic links, so a link to a folder counts as a folder.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Runs a scan of targets, under a progress window of the user interface when children have to
// run (a listing from the cache and the blacklist is too quick to show one).
void RunScan(LUserInterface& ui, LPluginScan& scan) {
    if (!PluginScanNeedsChildren(scan)) {
        LHeadlessProgress quiet("Scanning Plug-ins");
        // The run's own result is dropped because the callers judge each target by its outcome.
        // They must not assume that there are as many outcomes as targets.
        static_cast<void>(RunProcess(quiet, scan));
        return;
    }
    std::unique_ptr<LProgressDialog> progress = ui.CreateProgress("Scanning Plug-ins");
    static_cast<void>(RunProcess(*progress, scan));
}

// Meant for failed and blacklisted outcomes only. The failure text has to be a verb phrase, since
// it is set between "it" and "in its test run".
std::string FailureNote(std::string_view name, const LPluginScanOutcome& outcome) {
    if (outcome.status == LPluginScanStatus::kBlacklisted)
        return std::string(name) + ": skipped, it failed its test run before.";
    return std::string(name) + ": skipped, it " + outcome.failure + " in its test run.";
}

} // namespace

std::string DefaultVSTFolder() {
    std::vector<std::string> candidates;
    if (const char* paths = std::getenv("VST_PATH")) {
        const std::string_view list(paths);
        size_t start = 0;
        while (start <= list.size()) {
            // The last entry has no colon after it, so the failed search is cut back to the list's
            // length. "/a::/b" gives "/a" (0 to 2), skips the empty entry at 3, gives "/b" (4 to
            // 6), and the loop stops with start at 7.
            const size_t end = std::min(list.find(':', start), list.size());
            if (end > start)
                candidates.emplace_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    if (const char* home = std::getenv("HOME"); home && *home)
        candidates.push_back(LPathJoin(home, ".vst"));
    for (const char* system :
         {"/usr/local/lib/vst", "/usr/lib/vst", "/usr/local/lib/lxvst", "/usr/lib/lxvst"})
        candidates.emplace_back(system);
    for (const std::string& folder : candidates)
        if (IsFolder(folder))
            return folder;
    return {};
}

// Looks at the folder itself, not at its subfolders. A folder that is empty or cannot be opened
// gives an empty list.
std::vector<std::string> VSTFolderFiles(const std::string& folder) {
    std::vector<std::string> files;
    if (folder.empty())
        return files;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return files;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The length test comes first because size() - 3 would wrap around for shorter names; it
        // also drops a file named just ".so".
        if (name.size() <= 3 || name.compare(name.size() - 3, 3, ".so") != 0)
            continue;
        const std::string path = LPathJoin(folder, name);
        struct stat info {};
        // Links are followed here too: a link to a plug-in file is taken, while a folder named
        // like a library or a dangling link is left out.
        if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            files.push_back(path);
    }
    ::closedir(dir);
    // readdir returns names in no set order, so sorting keeps the list the same from one scan to
    // the next.
    std::sort(files.begin(), files.end());
    return files;
}

// --- VST ---

LVSTPluginForm::LVSTPluginForm(LUserInterface& ui) : m_ui(ui) {}

// The default folder replaces only an empty setting. A stored folder that has since gone is kept
// and shows an empty list.
void LVSTPluginForm::Open() {
    std::string folder = SettingsRead(keys::Settings::kVSTFolder);
    if (folder.empty())
        folder = DefaultVSTFolder();
    SetFolder(std::move(folder));
}

// Scans the new folder at once but does not store it; the setting is written in Ok.
void LVSTPluginForm::SetFolder(std::string folder) {
    m_folder = std::move(folder);
    UpdateVSTPluginsList();
}

// Outcome i belongs to target i, so both lists are cleared together and the targets must keep
// their order until the outcomes have been read.
void LVSTPluginForm::UpdateVSTPluginsList() {
    m_entries.clear();
    m_notes.clear();
    m_selected = -1;
    m_scan.targets.clear();
    m_scan.outcomes.clear();
    for (std::string& path : VSTFolderFiles(m_folder))
        m_scan.targets.push_back(LPluginTarget::VST(std::move(path)));
    if (!m_scan.targets.empty())
        RunScan(m_ui, m_scan);
    for (size_t i = 0; i < m_scan.outcomes.size(); ++i) {
        const LPluginScanOutcome& outcome = m_scan.outcomes[i];
        const std::string& path = m_scan.targets[i].path;
        const std::string_view file = LPathFileName(path);
        // Only listed files become entries, and only failed or blacklisted ones leave a note. A
        // file with another status, such as rejected, appears in neither.
        if (outcome.status == LPluginScanStatus::kListed) {
            std::string name = outcome.result.name;
            if (name.empty()) {
                // A plug-in without a name of its own goes by its file name up to the last dot:
                // "echo.v2.so" becomes "echo.v2".
                const size_t dot = file.rfind('.');
                name = std::string(file.substr(0, dot));
            }
            m_entries.push_back({path, std::move(name)});
        } else if (outcome.status == LPluginScanStatus::kFailed ||
                   outcome.status == LPluginScanStatus::kBlacklisted) {
            m_notes.push_back(FailureNote(file, outcome));
        }
    }
    if (!m_entries.empty())
        m_selected = 0;
}

void LVSTPluginForm::Select(int index) {
    m_selected = index >= 0 && size_t(index) < m_entries.size() ? index : -1;
}

void LVSTPluginForm::Settings() {
    if (CanConfigure())
        LVSTEditorForm::DisplayEditor(m_ui, SelectedPath());
}

// Returns false, with the folder not stored, while there is no plug-in to use. A failed write of
// the setting does not hold up the dialog.
bool LVSTPluginForm::Ok() {
    if (!CanConfigure())
        return false;
    static_cast<void>(SettingsWrite(keys::Settings::kVSTFolder, m_folder));
    return true;
}

std::string LVSTPluginForm::SelectedPath() const {
    return CanConfigure() ? m_entries[size_t(m_selected)].path : std::string();
}

LVSTEditorForm::LVSTEditorForm(std::string path, std::unique_ptr<LVSTInstance> instance)
    : m_path(std::move(path)), m_instance(std::move(instance)) {
    // The stored settings go in before the rows are read, so that the rows start from them. Rows
    // are made in parameter order because Ok uses a row's position as its parameter index.
    m_instance->Start(11025.0f, VSTRunSettings(m_path));
    if (!HasEditor())
        for (int32_t i = 0; i < m_instance->Parameters(); ++i)
            m_rows.push_back(
                {m_instance->Text(vst::kGetParamName, i), m_instance->GetParameter(i)});
}

LVSTEditorForm::~LVSTEditorForm() {
    // The instance is still alive in the destructor's body, so an editor left open can be closed
    // and its settings read here.
    if (m_editorOpen)
        CloseEditor();
}

void LVSTEditorForm::DisplayEditor(LUserInterface& ui, const std::string& path) {
    std::string problem;
    const LVSTModule* module = LSRCVSTPlugin::FindOrAdd(path, problem);
    std::unique_ptr<LVSTInstance> instance =
        module ? LVSTInstance::Create(module->entry, problem) : nullptr;
    // The reason goes to the trace only; the user sees no dialog.
    if (!instance) {
        LTRACE("LVSTEditorForm::DisplayEditor %s: %s", path.c_str(), problem.c_str());
        return;
    }
    LVSTEditorForm form(path, std::move(instance));
    LDialogValues values = LVSTEditorValues{&form};
    // A plug-in with its own editor has its settings stored by CloseEditor, however the dialog
    // ends. Plain rows are stored only when the dialog is accepted, so cancelling drops them.
    if (ui.RunDialog(values) && !form.HasEditor())
        form.Ok();
}

std::string LVSTEditorForm::ValueText(float value) {
    char text[64];
    // %f writes six decimals, so 0.5 reads "0.500000". The largest float takes 39 digits before
    // the point, which makes 47 characters with sign, point and decimals; the buffer holds that.
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

void LVSTEditorForm::SetRowText(size_t row, std::string_view text) {
    if (row >= m_rows.size())
        return;
    // strtod needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    const double value = std::strtod(copy.c_str(), nullptr);
    // Text that does not start with a number reads as 0, and so do "inf" and "nan". Trailing text
    // is ignored: "0.5 dB" gives 0.5.
    m_rows[row].value = std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

// Edits stay in the rows until here. The settings are then read back from the instance, so what is
// stored is the plug-in's own state after taking the values.
void LVSTEditorForm::Ok() {
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_instance->SetParameter(static_cast<int32_t>(i), m_rows[i].value);
    SetVSTRunSettings(m_path, m_instance->ReadSettings());
}

// False means that nothing was opened by this call: there is no editor, or it is open already. The
// plug-in's answer to the open call is not looked at.
bool LVSTEditorForm::OpenEditor(uintptr_t parent) {
    if (!HasEditor() || m_editorOpen)
        return false;
    m_instance->Dispatch(vst::kEditOpen, 0, 0, reinterpret_cast<void*>(parent));
    m_editorOpen = true;
    return true;
}

void LVSTEditorForm::EditorSize(int& width, int& height) {
    width = height = 0;
    // The plug-in points this at a rectangle of its own. If it stays null, or the rectangle is
    // empty or reversed, the size remains 0 by 0; left 10, right 410, top 0, bottom 300 gives 400
    // by 300.
    vst::LVSTRect* rect = nullptr;
    m_instance->Dispatch(vst::kEditGetRect, 0, 0, &rect);
    if (rect && rect->right > rect->left && rect->bottom > rect->top) {
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
    }
}

void LVSTEditorForm::IdleEditor() {
    if (m_editorOpen)
        m_instance->Dispatch(vst::kEditIdle);
}

// The flag makes a second call do nothing, so each opening stores the settings once, whether the
// dialog or the destructor closes the editor.
void LVSTEditorForm::CloseEditor() {
    if (!m_editorOpen)
        return;
    m_instance->Dispatch(vst::kEditClose);
    m_editorOpen = false;
    SetVSTRunSettings(m_path, m_instance->ReadSettings());
}

// --- LV2 ---

LLV2PluginForm::LLV2PluginForm(LUserInterface& ui) : m_ui(ui) {}

void LLV2PluginForm::Open() {
    m_entries.clear();
    m_notes.clear();
    m_selected = -1;
    const std::vector<const LLV2PluginInfo*>& plugins = LLV2World::Get().Plugins();
    // Only plug-ins the host can run are given a test run; the others are listed disabled.
    m_scan.targets.clear();
    m_scan.outcomes.clear();
    // Maps each plug-in to its scan target, with SIZE_MAX for one that is not scanned. With the
    // second of three plug-ins unusable it holds 0, SIZE_MAX, 1.
    std::vector<size_t> scanned(plugins.size(), SIZE_MAX);
    for (size_t i = 0; i < plugins.size(); ++i)
        if (plugins[i]->IsUsable()) {
            scanned[i] = m_scan.targets.size();
            m_scan.targets.push_back(LPluginTarget::LV2(plugins[i]->binary, plugins[i]->uri));
        }
    if (!m_scan.targets.empty())
        RunScan(m_ui, m_scan);
    for (size_t i = 0; i < plugins.size(); ++i) {
        const LLV2PluginInfo& info = *plugins[i];
        // The entry starts with the host's own verdict; the scan outcome below can only disable it
        // or drop it, never enable it.
        Entry entry{info.uri, info.name, info.IsUsable(), info.problem};
        if (scanned[i] != SIZE_MAX && scanned[i] < m_scan.outcomes.size()) {
            const LPluginScanOutcome& outcome = m_scan.outcomes[scanned[i]];
            if (outcome.status == LPluginScanStatus::kFailed ||
                outcome.status == LPluginScanStatus::kBlacklisted) {
                m_notes.push_back(FailureNote(info.name, outcome));
                // A plug-in that failed its test run appears in the notes alone, unlike a rejected
                // one, which stays in the list with its reason.
                continue;
            }
            if (outcome.status == LPluginScanStatus::kRejected) {
                entry.enabled = false;
                entry.reason = outcome.result.reason;
            } else if (outcome.status == LPluginScanStatus::kNotScanned) {
                entry.enabled = false;
                entry.reason = "The plug-in has not been tested yet.";
            }
        }
        m_entries.push_back(std::move(entry));
    }
    // Preselects the first entry that can be used; with none, the selection stays at -1.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].enabled) {
            m_selected = static_cast<int>(i);
            break;
        }
}

// A disabled entry can be selected as well; CanConfigure then keeps Ok, Settings and SelectedUri
// from using it.
void LLV2PluginForm::Select(int index) {
    m_selected = index >= 0 && size_t(index) < m_entries.size() ? index : -1;
}

bool LLV2PluginForm::CanConfigure() const {
    return m_selected >= 0 && m_entries[size_t(m_selected)].enabled;
}

bool LLV2PluginForm::Ok() const {
    return CanConfigure();
}

std::string LLV2PluginForm::SelectedUri() const {
    return CanConfigure() ? m_entries[size_t(m_selected)].uri : std::string();
}

void LLV2PluginForm::Settings() {
    if (!CanConfigure())
        return;
    const LLV2PluginInfo* info = LLV2World::Get().Find(SelectedUri());
    if (!info)
        return;
    if (info->HasX11UI()) {
        std::string problem;
        auto instance = LLV2Instance::Create(*info, 44100.0, LV2RunControls(info->uri), problem);
        if (instance) {
            LLV2UIForm form(*info, std::move(instance));
            LDialogValues values = LLV2UIValues{&form, false};
            static_cast<void>(m_ui.RunDialog(values));
            // The flag tells an interface that could not open from one the user has closed.
            // Without it, closing a working interface would bring up the generic dialog as well.
            if (!std::get<LLV2UIValues>(values).failed)
                return;
            LTRACE("LLV2PluginForm::Settings the interface did not open; the generic dialog");
        }
    }
    // Reached without an X11 interface, and also when the instance or its interface could not be
    // started. This form needs only the port descriptions, not a running instance.
    LLV2ControlsForm form(*info);
    LDialogValues values = LLV2ControlsValues{&form};
    if (m_ui.RunDialog(values))
        form.Ok();
}

LLV2ControlsForm::LLV2ControlsForm(const LLV2PluginInfo& info)
    : m_uri(info.uri), m_name(info.name) {
    const LLV2Controls stored = LV2RunControls(info.uri);
    for (const LLV2Port& port : info.ports) {
        if (port.kind != LLV2Port::Kind::ControlIn)
            continue;
        Row row{port.index,        port.name.empty() ? port.symbol : port.name,
                port.minimum,      port.maximum,
                port.defaultValue, port.toggled,
                port.integer};
        const auto value = stored.find(port.index);
        m_rows.push_back(row);
        // The row has to be in the list already, as SetValue finds it by index. Going through
        // SetValue also fits a stored value or a port default to the port's range and type.
        SetValue(m_rows.size() - 1, value != stored.end() ? value->second : port.defaultValue);
    }
}

// An unknown row or a value that is not finite is ignored, and the row keeps what it had.
void LLV2ControlsForm::SetValue(size_t row, float value) {
    if (row >= m_rows.size() || !std::isfinite(value))
        return;
    Row& r = m_rows[row];
    // std::clamp is undefined when its lower bound is above its upper one, so the bounds are
    // ordered first. The type is applied after that: with a range of 0 to 10, an integer port
    // turns 12.4 into 10 and 3.6 into 4, and a toggled port with a range of 0 to 1 turns 0.3 into
    // 1.
    value = std::clamp(value, std::min(r.minimum, r.maximum), std::max(r.minimum, r.maximum));
    if (r.toggled)
        value = value > 0.0f ? 1.0f : 0.0f;
    else if (r.integer)
        value = std::round(value);
    r.value = value;
}

// Stores a value for every control input, also for those still at their default, in place of the
// whole earlier set.
void LLV2ControlsForm::Ok() {
    LLV2Controls controls;
    for (const Row& row : m_rows)
        controls[row.port] = row.value;
    SetLV2RunControls(m_uri, std::move(controls));
}

namespace {

// The controller is the form pointer that Open gave to instantiate. Protocol 0 is LV2's plain
// float value, so the size has to match before the buffer is read as one.
void UIWrite(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
             const void* buffer) {
    // Only plain control values; atom messages to the plug-in are not passed on.
    if (protocol == 0 && size == sizeof(float) && buffer)
        static_cast<LLV2UIForm*>(controller)->PortWritten(port, *static_cast<const float*>(buffer));
}

// The handle is the form, as Open set it in the resize feature. The size is only noted for
// RequestedSize; 0 is LV2's answer for success.
int UIResize(LV2UI_Feature_Handle handle, int width, int height) {
    static_cast<LLV2UIForm*>(handle)->Resized(width, height);
    return 0;
}

} // namespace

// The features handed to the interface, kept with the form because the interface may hold on to
// the pointers after it was started. The list points into this struct, so it must not be copied or
// moved once filled.
struct LLV2UIForm::LFeatures {
    LV2_Feature parent{LV2_UI__parent, nullptr};
    LV2UI_Resize resize{};
    LV2_Feature resizeFeature{LV2_UI__resize, nullptr};
    LV2_Feature idle{LV2_UI__idleInterface, nullptr};
    LV2_Feature instance{LV2_INSTANCE_ACCESS_URI, nullptr};
    std::vector<const LV2_Feature*> list;
};

// The control values start from the stored ones, so that a port the interface never writes keeps
// its stored value when Close saves the set.
LLV2UIForm::LLV2UIForm(const LLV2PluginInfo& info, std::unique_ptr<LLV2Instance> instance)
    : m_info(info), m_instance(std::move(instance)), m_controls(LV2RunControls(info.uri)) {}

LLV2UIForm::~LLV2UIForm() {
    Close();
}

// A second call while the interface is open succeeds and changes nothing. The problem text is set
// only when the result is false.
bool LLV2UIForm::Open(uintptr_t parent, std::string& problem) {
    if (m_handle)
        return true;
    // Interface libraries stay loaded: they may leave toolkit state behind.
    m_library = ::dlopen(m_info.uiBinary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_library) {
        problem = "The plug-in's interface does not load.";
        return false;
    }
    auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(::dlsym(m_library, "lv2ui_descriptor"));
    const LV2UI_Descriptor* descriptor = nullptr;
    // LV2 libraries list their interfaces by index and end with null; the bound stops a library
    // that never does. A missing entry function skips the loop and ends in the same problem as a
    // missing interface.
    for (uint32_t i = 0; entry && i < 4096; ++i) {
        const LV2UI_Descriptor* candidate = entry(i);
        if (!candidate)
            break;
        if (candidate->URI && m_info.uiUri == candidate->URI) {
            descriptor = candidate;
            break;
        }
    }
    if (!descriptor || !descriptor->instantiate) {
        problem = "The plug-in's interface library does not hold its interface.";
        return false;
    }
    m_features = std::make_unique<LFeatures>();
    m_features->parent.data = reinterpret_cast<void*>(parent);
    m_features->resize = {this, UIResize};
    m_features->resizeFeature.data = &m_features->resize;
    m_features->instance.data = m_instance->Handle();
    LLV2World& world = LLV2World::Get();
    // LV2 expects the list to end with a null pointer.
    m_features->list = {
        &m_features->parent, &m_features->resizeFeature, &m_features->idle,  &m_features->instance,
        world.MapFeature(),  world.UnmapFeature(),       world.LogFeature(), nullptr};
    LV2UI_Widget widget = nullptr;
    // The interface may call back into UIWrite or UIResize before this returns. Both work by then,
    // since they need only the port list, the instance and the size fields, not the handle.
    m_handle = descriptor->instantiate(descriptor, m_info.uri.c_str(), m_info.uiBundle.c_str(),
                                       UIWrite, this, &widget, m_features->list.data());
    if (!m_handle) {
        problem = "The plug-in's interface could not be started.";
        return false;
    }
    m_descriptor = descriptor;
    m_widget = widget;
    // The interface shows the values the instance has.
    if (descriptor->port_event)
        for (const LLV2Port& port : m_info.ports)
            if (port.kind == LLV2Port::Kind::ControlIn) {
                const float value = m_instance->Control(port.index);
                // Size of a float and protocol 0 mark a plain control value, the same form UIWrite
                // accepts in the other direction.
                descriptor->port_event(m_handle, port.index, sizeof(float), 0, &value);
            }
    return true;
}

bool LLV2UIForm::Idle() {
    if (!m_handle)
        return false;
    const auto* descriptor = static_cast<const LV2UI_Descriptor*>(m_descriptor);
    if (!descriptor->extension_data)
        return true;
    const auto* idle =
        static_cast<const LV2UI_Idle_Interface*>(descriptor->extension_data(LV2_UI__idleInterface));
    // A nonzero answer means that the interface has been closed, which makes this false. An
    // interface without an idle function counts as still open.
    return !idle || !idle->idle || idle->idle(m_handle) == 0;
}

void LLV2UIForm::RequestedSize(int& width, int& height) const {
    width = m_width;
    height = m_height;
}

// Stores the controls however the dialog ended, so changes made in the interface cannot be
// cancelled. An interface that never opened stores nothing, and the cleared handle makes the
// destructor's call do nothing after an earlier one.
void LLV2UIForm::Close() {
    if (!m_handle)
        return;
    const auto* descriptor = static_cast<const LV2UI_Descriptor*>(m_descriptor);
    if (descriptor->cleanup)
        descriptor->cleanup(m_handle);
    m_handle = nullptr;
    SetLV2RunControls(m_info.uri, m_controls);
}

void LLV2UIForm::PortWritten(uint32_t port, float value) {
    // The number comes from the interface library, so it is checked before use. The lookup relies
    // on each port standing at its own index in the list.
    if (port >= m_info.ports.size() || m_info.ports[port].kind != LLV2Port::Kind::ControlIn)
        return;
    m_instance->SetControl(port, value);
    // Reads the value back, so that the set to be stored holds what the instance has.
    m_controls[port] = m_instance->Control(port);
}

void LLV2UIForm::Resized(int width, int height) {
    // A negative size from the interface becomes 0.
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
}

} // namespace sonetto
