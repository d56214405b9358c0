#pragma once
// Records of options kept in the settings store, each field named once: a record's field table
// pairs every stored value (LSettingKeys.h) with the member it fills, and the same table reads the
// record and stores it, so the two can never disagree on a name or forget a field.
//
//   constexpr LSettingField<LFlacEncoderSettings> kFlacFields[] = {
//       {keys::FlacEncoder::kCompression, &LFlacEncoderSettings::compression}, ...};
//   LFlacEncoderSettings s = SettingsReadRecord<LFlacEncoderSettings>(kFlacFields);
//
// Integers are stored as 32-bit numbers and read back into the member's own width (a stored 300
// in a byte member reads as 44), as the store's readers have always done; a record that must
// limit its values does so itself after reading.

#include <cstdint>
#include <span>
#include <type_traits>
#include <variant>

#include "app/LSettings.h"

namespace sonetto {

template <class Record> class LSettingField {
public:
    constexpr LSettingField(const LSettingFlag& key, bool Record::*member)
        : m_field(Flag{key, member}) {}
    template <class Member>
    requires(std::is_integral_v<Member> &&
             !std::is_same_v<Member, bool>) constexpr LSettingField(const LSettingInteger& key,
                                                                    Member Record::*member)
        : m_field(Integer<Member>{key, member}) {}

    void Read(Record& record) const {
        std::visit([&](const auto& field) { field.Read(record); }, m_field);
    }
    void Store(const Record& record) const {
        std::visit([&](const auto& field) { field.Store(record); }, m_field);
    }

private:
    struct Flag {
        LSettingFlag key;
        bool Record::*member;
        void Read(Record& record) const { record.*member = SettingsRead(key); }
        void Store(const Record& record) const { SettingsWrite(key, record.*member); }
    };
    template <class Member> struct Integer {
        LSettingInteger key;
        Member Record::*member;
        void Read(Record& record) const { record.*member = static_cast<Member>(SettingsRead(key)); }
        void Store(const Record& record) const {
            SettingsWrite(key, static_cast<int32_t>(record.*member));
        }
    };
    std::variant<Flag, Integer<int32_t>, Integer<uint16_t>, Integer<uint8_t>, Integer<int16_t>,
                 Integer<int8_t>>
        m_field;
};

// A record with every field of the table read from the store (defaults where a value is missing);
// members the table does not name keep the record's own defaults.
template <class Record> Record SettingsReadRecord(std::span<const LSettingField<Record>> fields) {
    Record record;
    for (const LSettingField<Record>& field : fields)
        field.Read(record);
    return record;
}

template <class Record>
void SettingsStoreRecord(const Record& record, std::span<const LSettingField<Record>> fields) {
    for (const LSettingField<Record>& field : fields)
        field.Store(record);
}

} // namespace sonetto
