#include "platform/core/Profile.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringDecoder>

namespace platform {
namespace {

const char kCannotBeRead[] = "cannot be read";
const char kNotSettings[] = "not in the settings format";

const QString kOrganisation = QStringLiteral("Local AppWizard-Generated Applications");
const QString kApplication = QStringLiteral("Quillmor");

// Valid UTF-8 without control characters other than tabs and line ends.
bool isCleanText(std::string_view bytes)
{
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !utf8.hasError();
}

std::string_view trimmed(std::string_view s)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Whether the file at `path` is a settings file: empty when it is (or does not exist), otherwise
// what is wrong with it. A path that is no plain file (a folder, a pipe) is not opened.
std::string judgeFile(const std::string& path)
{
    if (path.empty())
        return std::string();
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (st.type() == std::filesystem::file_type::not_found)
        return std::string();
    if (ec || !std::filesystem::is_regular_file(st))
        return kCannotBeRead;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return kCannotBeRead;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return kCannotBeRead;
    return isSettingsText(bytes) ? std::string() : kNotSettings;
}

class SettingsProfile final : public Profile {
public:
    // `open` makes the store over `path`; a file that cannot be read is not given to it (a pipe
    // would hold the program up), and the profile then keeps what is written for the run only.
    SettingsProfile(std::string path, const std::function<std::unique_ptr<QSettings>()>& open)
        : m_path(std::move(path)), m_problem(judgeFile(m_path))
    {
        if (m_problem != kCannotBeRead)
            m_settings = open();
        if (m_settings && m_settings->fileName().toStdString() != m_path) {
            // The store knows best where its file is.
            m_path = m_settings->fileName().toStdString();
            m_problem = judgeFile(m_path);
            if (m_problem == kCannotBeRead)
                m_settings.reset();
        }
        m_writesStored = m_settings != nullptr;
    }

    int getInt(const std::string& section, const std::string& entry, int defaultValue) const override
    {
        bool ok = false;
        int v = value(key(section, entry), defaultValue).toInt(&ok);
        return ok ? v : defaultValue;
    }
    bool writeInt(const std::string& section, const std::string& entry, int value) override
    {
        return write(key(section, entry), value);
    }
    std::string getString(const std::string& section, const std::string& entry,
                          const std::string& defaultValue) const override
    {
        return value(key(section, entry), QString::fromStdString(defaultValue)).toString().toStdString();
    }
    bool writeString(const std::string& section, const std::string& entry, const std::string& value) override
    {
        return write(key(section, entry), QString::fromStdString(value));
    }
    void sync() override
    {
        if (m_writesStored)
            m_settings->sync();
    }
    std::string fileName() const override { return m_path; }  // as the store names it
    std::string readProblem() const override
    {
        if (!m_problem.empty())
            return m_problem;
        switch (m_settings->status()) {
            case QSettings::NoError:
                return std::string();
            case QSettings::FormatError:
                return kNotSettings;
            case QSettings::AccessError:
                break;
        }
        return kCannotBeRead;
    }
    std::string keepBrokenFile() override
    {
        if (!m_settings || m_path.empty())
            return std::string();
        std::error_code ec;
        const std::string kept = m_path + ".broken";
        std::filesystem::copy_file(m_path, kept, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            m_writesStored = false;
            return std::string();
        }
        m_startAnew = true;
        return kept;
    }

private:
    static QString key(const std::string& section, const std::string& entry)
    {
        return QString::fromStdString(section) + QLatin1Char('/') + QString::fromStdString(entry);
    }
    QVariant value(const QString& k, const QVariant& defaultValue) const
    {
        m_read.insert(k);
        auto unstored = m_unstored.find(k);
        if (unstored != m_unstored.end())
            return unstored->second;
        return m_settings ? m_settings->value(k, defaultValue) : defaultValue;
    }
    bool write(const QString& k, const QVariant& v)
    {
        m_read.insert(k);
        if (!m_writesStored) {
            m_unstored[k] = v;
            return false;
        }
        if (m_startAnew) {
            // Only what was read of the old content goes into the new one.
            m_startAnew = false;
            std::map<QString, QVariant> kept;
            for (const QString& r : m_read)
                if (m_settings->contains(r))
                    kept[r] = m_settings->value(r);
            m_settings->clear();
            for (const auto& [name, old] : kept)
                m_settings->setValue(name, old);
        }
        m_settings->setValue(k, v);
        return m_settings->status() != QSettings::AccessError;
    }

    std::string m_path;
    std::string m_problem;  // what the file's content or kind says, before the store read it
    std::unique_ptr<QSettings> m_settings;
    bool m_writesStored = true;
    bool m_startAnew = false;
    mutable std::set<QString> m_read;  // the entries asked for or written
    std::map<QString, QVariant> m_unstored;
};

Profile* g_profile = nullptr;

}  // namespace

bool isSettingsText(std::string_view s)
{
    if (s.substr(0, 3) == "\xEF\xBB\xBF")
        s.remove_prefix(3);
    if (!isCleanText(s))
        return false;
    const size_t n = s.size();
    size_t i = 0;
    for (;;) {
        while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
            ++i;
        if (i == n)
            return true;
        if (s[i] == ';') {
            while (i < n && s[i] != '\n' && s[i] != '\r')
                ++i;
            continue;
        }
        // One line as the store reads it: a line end or a ';' outside quotes ends it (the ';'
        // starts a comment); a backslash takes the next character with it, a line end too (with
        // its partner of a "\r\n" or "\n\r" pair).
        const size_t start = i;
        size_t equals = std::string_view::npos;
        bool quoted = false;
        for (; i < n; ++i) {
            const char c = s[i];
            if (c == '\\') {
                if (i + 1 < n) {
                    ++i;
                    if (i + 1 < n && ((s[i] == '\n' && s[i + 1] == '\r') || (s[i] == '\r' && s[i + 1] == '\n')))
                        ++i;
                }
            } else if (c == '"') {
                quoted = !quoted;
            } else if (!quoted) {
                if (c == '=' && equals == std::string_view::npos)
                    equals = i;
                else if (c == '\n' || c == '\r' || c == ';')
                    break;
            }
        }
        if (quoted)
            return false;  // the quote would run to the end of the file
        const std::string_view line = trimmed(s.substr(start, i - start));
        if (line.front() == '[') {
            const size_t close = line.find(']');
            if (close == std::string_view::npos || close + 1 != line.size())
                return false;
            const std::string_view name = trimmed(line.substr(1, close - 1));
            if (name.empty() || name.find('[') != std::string_view::npos)
                return false;
        } else {
            if (equals == std::string_view::npos)
                return false;
            const std::string_view name = trimmed(s.substr(start, equals - start));
            if (name.empty() || name.find('"') != std::string_view::npos)
                return false;
        }
    }
}

std::string userProfileFileName()
{
    // Where QSettings keeps the native user-scope file of the organisation and application on
    // this system.
    return (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
            kOrganisation + QLatin1Char('/') + kApplication + QStringLiteral(".conf"))
        .toStdString();
}

std::unique_ptr<Profile> makeUserProfile()
{
    return std::make_unique<SettingsProfile>(
        userProfileFileName(), [] { return std::make_unique<QSettings>(kOrganisation, kApplication); });
}

std::unique_ptr<Profile> makeIniProfile(const std::string& path)
{
    return std::make_unique<SettingsProfile>(path, [&path] {
        return std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat);
    });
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
