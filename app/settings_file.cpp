// The settings section over the INI file and the platform's file attributes.
#include "app/settings_file.h"

#include <charconv>
#include <utility>

#include "platform/file_attributes.h"

namespace veltra {

SettingsFile::SettingsFile(std::filesystem::path path, std::string applicationName)
    : file(std::move(path)), applicationName(std::move(applicationName)) {}

std::string SettingsFile::ReadSetting(std::string_view key, std::string_view defaultValue) const {
    return file.Read(applicationName, key, defaultValue);
}

bool SettingsFile::WriteSetting(std::string_view key, std::string_view value) const {
    return file.Write(applicationName, key, value);
}

int HistoryDaysOfText(std::string_view text) {
    // The settings file hands values over trimmed of blanks.
    int days = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
    const bool whole = error == std::errc() && end == text.data() + text.size();
    return whole && days >= 1 && days <= kHistoryDaysMax ? days : kHistoryDaysDefault;
}

bool SettingsFile::Hide() const {
    return SetHiddenAttribute(file.Path());
}

}  // namespace veltra
