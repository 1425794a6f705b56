#pragma once
// Whitespace-separated tokens of a small text file with their line numbers, for the curve files
// (which are read value by value, whatever the line layout). Keeps the first failure with the
// line it happened on.
#include <cstddef>
#include <string>
#include <vector>

class CurveTokenReader {
public:
    // Reads the file; false when it cannot be opened or read.
    bool openFile(const std::string& path);
    // Reads from a string; `name` stands for the file in messages.
    void setText(const std::string& text, const std::string& name);

    // The next token; false at the end (a failure "the file ends early" is then recorded).
    bool next(std::string& token);
    bool nextInt(int& value, const char* what);
    bool nextFloat(float& value, const char* what);
    bool nextDouble(double& value, const char* what);
    // The first character of the next token; the rest of the token, if any, is read next.
    bool nextChar(char& c);
    std::size_t remaining() const { return m_tokens.size() - m_next; }

    // Records a failure at the line of the last token read (the first failure wins).
    void fail(const std::string& reason);
    // The same at a given line.
    void failAtLine(int line, const std::string& reason);
    // The line of the last token read (1 before any).
    int lastLine() const { return m_next == 0 || m_tokens.empty() ? 1 : m_tokens[m_next - 1].line; }
    bool failed() const { return m_failed; }
    // "<name>, line <n>: <reason>"
    std::string errorText() const;

private:
    struct Token {
        std::string text;
        int line;
    };
    std::vector<Token> m_tokens;
    std::size_t m_next = 0;
    std::string m_name;
    bool m_failed = false;
    std::string m_reason;
    int m_failedLine = 0;
};
