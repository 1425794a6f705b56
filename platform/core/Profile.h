#pragma once
// The application's persistent settings, in sections of named entries (the framework's
// GetProfileInt/WriteProfileInt). The application uses QSettings under the organisation
// "Local AppWizard-Generated Applications" and the application "Quillmor"; tests use an INI file.
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Profile {
public:
    virtual ~Profile() = default;
    virtual int getInt(const std::string& section, const std::string& entry, int defaultValue) const = 0;
    virtual bool writeInt(const std::string& section, const std::string& entry, int value) = 0;
    virtual std::string getString(const std::string& section, const std::string& entry,
                                  const std::string& defaultValue) const = 0;
    virtual bool writeString(const std::string& section, const std::string& entry, const std::string& value) = 0;
    virtual void sync() = 0;
    // The file the settings live in, when they live in one.
    virtual std::string fileName() const { return std::string(); }
    // What kept the store from being read ("not in the settings format", "cannot be read"); empty
    // when it was read (also when it did not exist yet). A file that cannot be read is never
    // written: what is written lives for the run only.
    virtual std::string readProblem() const { return std::string(); }
    // For a file that is not in the settings format: copies it beside itself, under its name with
    // ".broken" appended, and answers the copy's path. From then on the first write starts the
    // file anew: of what it held, only the entries read through this profile are kept. When no copy
    // can be made the answer is empty and the file is left as it is: nothing is written into it.
    virtual std::string keepBrokenFile() { return std::string(); }
};

// The user's settings store (native QSettings format).
std::unique_ptr<Profile> makeUserProfile();
// The file of the user's settings store (it need not exist).
std::string userProfileFileName();
// An INI file at the given path (tests, portable runs).
std::unique_ptr<Profile> makeIniProfile(const std::string& path);

// Whether `bytes` are a settings file as the store writes and reads them: UTF-8 text of sections
// ("[name]"), "key=value" lines, blank lines and comments (from a ';' outside quotes to the end of
// the line), with quoted values, backslash escapes and backslash line continuations. Anything else
// (prose, an image, control characters, a section or a quote left open) is not.
bool isSettingsText(std::string_view bytes);

// The profile in force (not owned); null until the application installs one.
Profile* profile();
Profile* setProfile(Profile* p);

}  // namespace platform
