// An ALSA control device for the tests: a mixer whose elements the configuration names, with the
// values kept in a state file, so that a test can set them through the program's mixer calls and
// read them back through a fresh ALSA mixer. Loaded by ALSA as the control type "sonetto_test":
//
//   ctl_type.sonetto_test { lib "/path/to/this.so" }
//   ctl.NAME {
//       type sonetto_test
//       state "/tmp/.../NAME.state"
//       controls [ "Capture Volume" "Capture Switch" "Mic Capture Volume" "Input Source" ]
//       items [ "Mic" "Line" ]
//   }
//
// A control whose name ends in "Volume" is a stereo integer 0 ... 100, in "Switch" a stereo
// boolean, anything else an enumeration over `items`.

#include <alsa/asoundlib.h>
#include <alsa/control_external.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "AlsaTestPluginConfig.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One range serves all volume controls, since GetIntegerInfo reports it without looking at the
// key.
constexpr long kVolumeMax = 100;

// Set once from the ending of the control's name when the device opens; it decides the type ALSA
// sees and how many values are kept.
enum class Kind { kVolume, kSwitch, kEnum };

struct Control {
    std::string name;
    Kind kind;
    // Two values for a volume or switch, one for an enumeration, where it is an index into
    // `items`. The size stays fixed after opening, and GetAttribute reports it as the element's
    // count, so the read and write callbacks size their copies by it.
    std::vector<long> values;
};

// One instance per opened device, reached from the callbacks through ext.private_data. It contains
// the ext that ALSA is given, so it must stay at its address until Close deletes it.
struct TestControl {
    snd_ctl_ext_t ext{};
    std::string statePath;
    std::vector<Control> controls;
    std::vector<std::string> items;

    // Fills controls that already exist, so the list must be built first. The tab ends the name
    // because names contain spaces: "Mic Capture Volume", a tab, then "78 78" gives both channels
    // 78. Lines without a tab or with an unknown name are skipped, and a missing file leaves the
    // starting zeros.
    void Load() {
        std::ifstream in(statePath);
        std::string line;
        while (std::getline(in, line)) {
            // name<TAB>v0 v1
            const size_t tab = line.find('\t');
            if (tab == std::string::npos)
                continue;
            for (Control& c : controls) {
                if (c.name != line.substr(0, tab))
                    continue;
                std::istringstream values(line.substr(tab + 1));
                for (long& v : c.values)
                    values >> v;
            }
        }
    }
    // Rewrites the whole file from memory, all controls included. The stream closes on return, so
    // a device opened afterwards loads the new values.
    void Save() const {
        std::ofstream out(statePath, std::ios::trunc);
        for (const Control& c : controls) {
            out << c.name << '\t';
            for (size_t i = 0; i < c.values.size(); ++i)
                out << (i ? " " : "") << c.values[i];
            out << '\n';
        }
    }
};

TestControl* Self(snd_ctl_ext_t* ext) {
    return static_cast<TestControl*>(ext->private_data);
}

// Also called by the open function when creation fails. The descriptor is closed first because ext
// lies inside the object being deleted.
void Close(snd_ctl_ext_t* ext) {
    TestControl* self = Self(ext);
    if (ext->poll_fd >= 0)
        close(ext->poll_fd);
    delete self;
}

int ElemCount(snd_ctl_ext_t* ext) {
    return static_cast<int>(Self(ext)->controls.size());
}

// The offset follows the order of `controls` in the configuration. Only interface and name are
// set, and FindElem looks up by name alone.
int ElemList(snd_ctl_ext_t* ext, unsigned int offset, snd_ctl_elem_id_t* id) {
    TestControl* self = Self(ext);
    if (offset >= self->controls.size())
        return -EINVAL;
    snd_ctl_elem_id_set_interface(id, SND_CTL_ELEM_IFACE_MIXER);
    snd_ctl_elem_id_set_name(id, self->controls[offset].name.c_str());
    return 0;
}

// The key is the index into `controls`, which the other callbacks use without a check. That holds
// because the list does not change after opening. With duplicate names the first one wins.
snd_ctl_ext_key_t FindElem(snd_ctl_ext_t* ext, const snd_ctl_elem_id_t* id) {
    TestControl* self = Self(ext);
    const char* name = snd_ctl_elem_id_get_name(id);
    for (size_t i = 0; i < self->controls.size(); ++i) {
        if (self->controls[i].name == name)
            return i;
    }
    return SND_CTL_EXT_KEY_NOT_FOUND;
}

int GetAttribute(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, int* type, unsigned int* acc,
                 unsigned int* count) {
    const Control& c = Self(ext)->controls[key];
    *type = c.kind == Kind::kVolume   ? SND_CTL_ELEM_TYPE_INTEGER
            : c.kind == Kind::kSwitch ? SND_CTL_ELEM_TYPE_BOOLEAN
                                      : SND_CTL_ELEM_TYPE_ENUMERATED;
    *acc = SND_CTL_EXT_ACCESS_READWRITE;
    *count = static_cast<unsigned>(c.values.size());
    return 0;
}

int GetIntegerInfo(snd_ctl_ext_t*, snd_ctl_ext_key_t, long* imin, long* imax, long* istep) {
    *imin = 0;
    *imax = kVolumeMax;
    *istep = 1;
    return 0;
}

// All enumerations share the one `items` list, so the key is not needed.
int GetEnumeratedInfo(snd_ctl_ext_t* ext, snd_ctl_ext_key_t, unsigned int* items) {
    *items = static_cast<unsigned>(Self(ext)->items.size());
    return 0;
}

int GetEnumeratedName(snd_ctl_ext_t* ext, snd_ctl_ext_key_t, unsigned int item, char* name,
                      size_t nameMax) {
    TestControl* self = Self(ext);
    if (item >= self->items.size())
        return -EINVAL;
    std::snprintf(name, nameMax, "%s", self->items[item].c_str());
    return 0;
}

// Serves switches as well as volumes, as ALSA reads booleans through the integer callback. The
// values come from memory, so a change saved through another open handle is not seen here.
int ReadInteger(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value) {
    const Control& c = Self(ext)->controls[key];
    std::copy(c.values.begin(), c.values.end(), value);
    return 0;
}

int WriteInteger(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, long* value) {
    TestControl* self = Self(ext);
    Control& c = self->controls[key];
    // Compared before the copy overwrites the old values. With 78 78 stored, writing 78 65 returns
    // 1 and writing 78 78 returns 0, ALSA's sign for no change.
    const bool changed = !std::equal(c.values.begin(), c.values.end(), value);
    std::copy(value, value + c.values.size(), c.values.begin());
    self->Save();
    return changed ? 1 : 0;
}

int ReadEnumerated(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, unsigned int* items) {
    const Control& c = Self(ext)->controls[key];
    for (size_t i = 0; i < c.values.size(); ++i)
        items[i] = static_cast<unsigned>(c.values[i]);
    return 0;
}

int WriteEnumerated(snd_ctl_ext_t* ext, snd_ctl_ext_key_t key, unsigned int* items) {
    TestControl* self = Self(ext);
    Control& c = self->controls[key];
    bool changed = false;
    for (size_t i = 0; i < c.values.size(); ++i) {
        // The old index must be compared before the next line replaces it.
        changed |= c.values[i] != static_cast<long>(items[i]);
        c.values[i] = items[i];
    }
    self->Save();
    return changed ? 1 : 0;
}

// There are no change events to deliver, so the answer is always "nothing now".
int ReadEvent(snd_ctl_ext_t*, snd_ctl_elem_id_t*, unsigned int*) {
    return -EAGAIN;
}

const snd_ctl_ext_callback_t kCallbacks = {
    .close = Close,
    .elem_count = ElemCount,
    .elem_list = ElemList,
    .find_elem = FindElem,
    .free_key = nullptr,
    .get_attribute = GetAttribute,
    .get_integer_info = GetIntegerInfo,
    .get_integer64_info = nullptr,
    .get_enumerated_info = GetEnumeratedInfo,
    .get_enumerated_name = GetEnumeratedName,
    .read_integer = ReadInteger,
    .read_integer64 = nullptr,
    .read_enumerated = ReadEnumerated,
    .read_bytes = nullptr,
    .read_iec958 = nullptr,
    .write_integer = WriteInteger,
    .write_integer64 = nullptr,
    .write_enumerated = WriteEnumerated,
    .write_bytes = nullptr,
    .write_iec958 = nullptr,
    .subscribe_events = nullptr,
    .read_event = ReadEvent,
    .poll_descriptors_count = nullptr,
    .poll_descriptors = nullptr,
    .poll_revents = nullptr,
};

std::vector<std::string> Strings(snd_config_t* list) {
    std::vector<std::string> texts;
    sonetto::test::ForEachSetting(list, [&](const std::string&, snd_config_t* entry) {
        texts.push_back(sonetto::test::SettingText(entry));
    });
    return texts;
}

// The length test comes first: for "CD" and "Volume" the subtraction 2 - 6 would wrap around and
// compare would throw.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

extern "C" {

SND_CTL_PLUGIN_DEFINE_FUNC(sonetto_test) {
    (void)root;
    auto* self = new TestControl;
    std::vector<std::string> names;
    sonetto::test::ForEachSetting(conf, [&](const std::string& key, snd_config_t* entry) {
        if (key == "state")
            self->statePath = sonetto::test::SettingText(entry);
        else if (key == "controls")
            names = Strings(entry);
        else if (key == "items")
            self->items = Strings(entry);
    });
    // Runs after the whole block has been read, so the settings may come in any order.
    for (const std::string& n : names) {
        const Kind kind = EndsWith(n, "Volume")   ? Kind::kVolume
                          : EndsWith(n, "Switch") ? Kind::kSwitch
                                                  : Kind::kEnum;
        // "Mic Capture Volume" starts as {0, 0}, "Input Source" as {0}, the first item.
        self->controls.push_back({n, kind, std::vector<long>(kind == Kind::kEnum ? 1 : 2, 0)});
    }
    self->Load();

    snd_ctl_ext_t& ext = self->ext;
    ext.version = SND_CTL_EXT_VERSION;
    ext.card_idx = 0;
    std::snprintf(ext.id, sizeof ext.id, "SonettoTest");
    std::snprintf(ext.driver, sizeof ext.driver, "SonettoTest");
    std::snprintf(ext.name, sizeof ext.name, "Sonetto test mixer");
    std::snprintf(ext.longname, sizeof ext.longname, "Sonetto test mixer");
    std::snprintf(ext.mixername, sizeof ext.mixername, "Sonetto test mixer");
    // Gives ALSA a descriptor to poll; nothing writes to it, so it never becomes readable.
    ext.poll_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ext.callback = &kCallbacks;
    ext.private_data = self;
    // Callbacks and private_data must be set before this call, because the callbacks find their
    // state through them.
    const int error = snd_ctl_ext_create(&ext, name, mode);
    if (error < 0) {
        Close(&ext);
        return error;
    }
    *handlep = ext.handle;
    return 0;
}

SND_CTL_PLUGIN_SYMBOL(sonetto_test);
}
