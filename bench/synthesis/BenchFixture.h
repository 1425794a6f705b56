// The shared fixture of the synthesis benchmarks: a guard that silences the console while a
// step runs, a message sink that answers every box at once, and the input shape.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "linedrawing/MultiPolygon.h"
#include "platform/core/MessageSink.h"

namespace synthbench {

// The console lines of the synthesis would swamp the report: both streams go to
// /dev/null while a step runs.
class Silence {
public:
    Silence()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        m_out = dup(1);
        m_err = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
    ~Silence()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_out, 1);
        dup2(m_err, 2);
        close(m_out);
        close(m_err);
    }

private:
    int m_out, m_err;
};

class NoBoxes final : public platform::MessageSink {
public:
    int show(platform::MessageKind, const std::string&, const std::string&) override { return platform::kOk; }
};

// A bar 400 x 60 whose long sides are waves, with two rectangular holes; n vertices in all.
inline std::unique_ptr<CPolygon> wavyBar(int n)
{
    auto bar = std::make_unique<CPolygon>();
    const int side = (n - 8) / 2;
    for (int i = 0; i < side; ++i) {
        const double x = 400.0 * i / (side - 1);
        bar->addVertex(x, 3.0 * std::sin(x / 7.0));
    }
    for (int i = side - 1; i >= 0; --i) {
        const double x = 400.0 * i / (side - 1);
        bar->addVertex(x, 60.0 + 3.0 * std::sin(x / 5.0));
    }
    bar->setClosed();
    for (double x0 : {110.0, 260.0}) {
        auto hole = std::make_shared<CPolygon>();
        hole->addVertex(x0, 20.0);
        hole->addVertex(x0, 40.0);
        hole->addVertex(x0 + 30.0, 40.0);
        hole->addVertex(x0 + 30.0, 20.0);
        hole->setClosed();
        hole->update(true);
        bar->m_holes.push_back(hole);
    }
    bar->update(true);
    return bar;
}

}  // namespace synthbench
