// A warp control-point pairs file (".wcp") through its reader. Each outcome keeps its promise: a
// file of another kind changes nothing and says nothing, a short file changes nothing and says so,
// a bad destination part empties both lists and says so, and a file taken gives two lists of one
// length.
#include <locale>
#include <sstream>
#include <vector>

#include <QPoint>

#include "doc2d/WarpPairs.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qmfuzz::InputScope scope;
    const std::vector<QPoint> oldSources{{1, 2}, {3, 4}};
    const std::vector<QPoint> oldTargets{{5, 6}, {7, 8}};
    std::vector<QPoint> sources = oldSources;
    std::vector<QPoint> targets = oldTargets;
    std::istringstream in(qmfuzz::bytes(data, size));
    in.imbue(std::locale::classic());
    const bool said = [&] {
        switch (readWarpPairs(in, sources, targets)) {
            case WarpPairsRead::Loaded:
                if (sources.size() != targets.size())
                    qmfuzz::broken("a file taken gave lists of different lengths");
                return false;
            case WarpPairsRead::NotWarpFile:
                if (sources != oldSources || targets != oldTargets)
                    qmfuzz::broken("a file of another kind changed the pairs");
                return false;
            case WarpPairsRead::Truncated:
                if (sources != oldSources || targets != oldTargets)
                    qmfuzz::broken("a short file changed the pairs");
                return true;
            case WarpPairsRead::BadDestination:
                if (!sources.empty() || !targets.empty())
                    qmfuzz::broken("a bad destination part left pairs behind");
                return true;
        }
        qmfuzz::broken("an outcome the reader does not name");
    }();
    if (said != !scope.messages.messages.empty())
        qmfuzz::broken(said ? "a refused file gives no message" : "the outcome raised a message it should not");
    return 0;
}
