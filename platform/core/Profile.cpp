#include "platform/core/Profile.h"

#include <QSettings>
#include <QString>

namespace platform {
namespace {

class SettingsProfile final : public Profile {
public:
    explicit SettingsProfile(std::unique_ptr<QSettings> s) : m_settings(std::move(s)) {}

    int getInt(const std::string& section, const std::string& entry, int defaultValue) const override
    {
        bool ok = false;
        int v = m_settings->value(key(section, entry), defaultValue).toInt(&ok);
        return ok ? v : defaultValue;
    }
    bool writeInt(const std::string& section, const std::string& entry, int value) override
    {
        m_settings->setValue(key(section, entry), value);
        return m_settings->status() == QSettings::NoError;
    }
    std::string getString(const std::string& section, const std::string& entry,
                          const std::string& defaultValue) const override
    {
        return m_settings->value(key(section, entry), QString::fromStdString(defaultValue)).toString().toStdString();
    }
    bool writeString(const std::string& section, const std::string& entry, const std::string& value) override
    {
        m_settings->setValue(key(section, entry), QString::fromStdString(value));
        return m_settings->status() == QSettings::NoError;
    }
    void sync() override { m_settings->sync(); }
    std::string fileName() const override { return m_settings->fileName().toStdString(); }
    std::string readProblem() const override
    {
        switch (m_settings->status()) {
            case QSettings::NoError:
                return std::string();
            case QSettings::FormatError:
                return "not in the settings format";
            case QSettings::AccessError:
                break;
        }
        return "cannot be read";
    }

private:
    static QString key(const std::string& section, const std::string& entry)
    {
        return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(entry);
    }
    std::unique_ptr<QSettings> m_settings;
};

Profile* g_profile = nullptr;

}  // namespace

std::unique_ptr<Profile> makeUserProfile()
{
    return std::make_unique<SettingsProfile>(
        std::make_unique<QSettings>(QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("Quillmor")));
}

std::unique_ptr<Profile> makeIniProfile(const std::string& path)
{
    return std::make_unique<SettingsProfile>(
        std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat));
}

Profile* profile()
{
    return g_profile;
}

Profile* setProfile(Profile* p)
{
    Profile* old = g_profile;
    g_profile = p;
    return old;
}

}  // namespace platform
