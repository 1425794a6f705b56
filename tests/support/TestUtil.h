#pragma once
// Small helpers shared by the tests.
#include <string>

namespace qmtest {

// A fresh temporary folder, removed with its contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// The path of a fixture under tests/data.
std::string dataPath(const std::string& name);

// Captures what the code under test writes to stdout (printf and std::cout alike).
class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    std::string take();  // stops capturing and returns the text

private:
    bool m_active;
    std::string m_text;
};

class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    std::string take();

private:
    bool m_active;
    std::string m_text;
};

}  // namespace qmtest
