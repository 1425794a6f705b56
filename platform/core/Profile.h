#pragma once
// The application's persistent settings, in sections of named entries (the framework's
// GetProfileInt/WriteProfileInt). The application uses QSettings under the organisation
// "Local AppWizard-Generated Applications" and the application "Quillmor"; tests use an INI file.
#include <memory>
#include <string>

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
    // when it was read (also when it did not exist yet).
    virtual std::string readProblem() const { return std::string(); }
};

// The user's settings store (native QSettings format).
std::unique_ptr<Profile> makeUserProfile();
// An INI file at the given path (tests, portable runs).
std::unique_ptr<Profile> makeIniProfile(const std::string& path);

// The profile in force (not owned); null until the application installs one.
Profile* profile();
Profile* setProfile(Profile* p);

}  // namespace platform
