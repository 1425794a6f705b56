#pragma once
// Line reader for the polygon text files (one-polygon files, polygon set files). It holds the
// whole file, strips a trailing '\r' from every line, counts lines for messages, tells how many
// lines remain (so that counts can be checked before anything is allocated) and keeps the first
// failure with its line number.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Reads the whole file, bytes unchanged, into `content`; false when it cannot be opened or read.
bool readFileText(const std::string& path, std::string& content);

class PolygonTextReader {
public:
    PolygonTextReader() = default;
    // Not copied or moved: the line views point into the text it holds.
    PolygonTextReader(const PolygonTextReader&) = delete;
    PolygonTextReader& operator=(const PolygonTextReader&) = delete;
    // Reads the file; false when it cannot be opened or read.
    bool openFile(const std::string& path);
    // Reads from a string; `name` stands for the file in messages.
    void setText(const std::string& text, const std::string& name);

    // The next line; false at the end of the text.
    bool readLine(std::string& line);
    // The same as a view into the text held, valid while the reader lives and its text is unchanged.
    bool readLine(std::string_view& line);
    // The next line that is not blank; false at the end of the text.
    bool readContentLine(std::string& line);
    // 1-based number of the last line read (0 before the first).
    int lineNumber() const { return static_cast<int>(m_next); }
    std::size_t remainingLines() const { return m_lineCount - m_next; }
    const std::string& name() const { return m_name; }

    // Records a failure at the current line (the first one wins).
    void fail(const std::string& reason);
    bool failed() const { return m_failed; }
    const std::string& reason() const { return m_reason; }
    int failedLine() const { return m_failedLine; }
    // "<name>, line <n>: <reason>"
    std::string errorText() const;
    // Shows the failure in a warning box: "<method>() has quit. <name>, line <n>: <reason>".
    void report(const char* method) const;
    // Shows a file that cannot be opened in a warning box: "<method>() has quit. Cannot open the
    // file <path>."
    static void reportOpenFailure(const char* method, const std::string& path);

private:
    void startText();

    // The text is kept whole and walked line by line (no copy per line). A file is read into
    // pages of its own rather than into the heap: a large transient buffer there leaves the heap
    // fragmented for the lines that are loaded from it.
    struct Mapping {
        void* address = nullptr;
        std::size_t size = 0;
        ~Mapping();
    };
    std::unique_ptr<Mapping> m_mapping;
    std::string m_ownText;  // the text when it is not mapped
    std::string_view m_text;
    std::size_t m_pos = 0;        // start of the next line in m_text
    std::size_t m_lineCount = 0;  // lines in the whole text
    std::size_t m_next = 0;       // lines read
    std::string m_name;
    bool m_failed = false;
    std::string m_reason;
    int m_failedLine = 0;
};

// Writes `content` to `path` through a temporary file in the same folder that is then renamed
// over the target. False when the file cannot be written.
bool writeTextFileReplacing(const std::string& path, const std::string& content);
