// The line set's own operations that replace its synthesis model (its initialisation, the polygon
// and polyline readers in place of its lines) called directly, as no panel button or document
// command does it: over a synthesized result no file holds, each asks the document first, once;
// "No" leaves the lines and the result as they were, "Yes" goes on.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "synthesis/SynthesisContext.h"
#include "synthesis/SynthesisGlobals.h"
#include "tests/common/TestUtil.h"
#include "tests/doc2d/Doc2DFixture.h"

namespace {

class ModelReplaceGuardTest : public Doc2DTest {
protected:
    ModelReplaceGuardTest() { resetSynthesisGlobals(); }
    ~ModelReplaceGuardTest() override { resetSynthesisGlobals(); }

    // The bar of the test data at 10 uniform slice positions, its right handle moved out by 30:
    // the set holds a synthesized chain that no file holds.
    void synthesizeBar()
    {
        messages.questionAnswer = platform::kYes;  // over the result of a case before
        ASSERT_TRUE(doc.OnOpenDocument(qmtest::dataPath("synth_bar.sply")));
        doc.SetTitle("bar.sply");
        g_uniformSlicing = true;
        g_targetComponents = 1;
        SynthesisContext& S = lines().synthesis();
        qmtest::StdoutCapture out;
        qmtest::StderrCapture err;
        S.m_sliceNum = 10;
        ASSERT_TRUE(lines().initSynthesis());
        S.m_selectedNode = 1;
        lines().moveGraphNodeAlongDirection(1.0, 0.0, S.m_ArtiGraph_V[1].x + 30.0, S.m_ArtiGraph_Vcur[1].y);
        lines().resynthesizeAllCages(true);
        ASSERT_TRUE(S.hasSynthesizedChain());
        ASSERT_TRUE(doc.hasUnwrittenResult());
        messages.messages.clear();
    }
};

}  // namespace

TEST_F(ModelReplaceGuardTest, TheSetsOwnReplacementsAskTheDocumentOnce)
{
    qmtest::TempDir dir;
    const std::string sply = dir.file("l.sply");
    qmtest::writeFile(sply, qmtest::readFile(qmtest::dataPath("synth_l.sply")));
    const std::string arc = dir.file("two.arc");
    qmtest::writeFile(arc, "1\n0,5\n10,5\nEND\n2\n0,1\n3,2\n7,4\nEND\nEND\n");
    struct Case {
        const char* name;
        std::function<bool(CMultiPolygon&)> replace;
        const char* question;
        int linesAfterYes;
    } cases[] = {
        {"initSynthesis", [](CMultiPolygon& set) { return set.initSynthesis(); },
         "The synthesized result of bar.sply has not been written.\nInit synthesis anyway?", 1},
        {"loadPolygonsFile", [&sply](CMultiPolygon& set) { return set.loadPolygonsFile(sply.c_str(), false); },
         "The synthesized result of bar.sply has not been written.\nLoad anyway?", 1},
        {"loadArcFile", [&arc](CMultiPolygon& set) { return set.loadArcFile(arc.c_str(), false, 0); },
         "The synthesized result of bar.sply has not been written.\nLoad anyway?", 2},
    };
    for (const Case& c : cases) {
        for (int answer : {platform::kNo, platform::kYes}) {
            SCOPED_TRACE(std::string(c.name) + (answer == platform::kYes ? ", Yes" : ", No"));
            ASSERT_NO_FATAL_FAILURE(synthesizeBar());
            SynthesisContext& S = lines().synthesis();
            const std::deque<int> chain = S.m_cagePath.at(0);
            const Point2D node = S.m_ArtiGraph_Vcur.at(1);
            const std::string before = lines().getLine(0)->recordText();
            messages.questionAnswer = answer;
            bool done = false;
            {
                qmtest::StdoutCapture out;
                qmtest::StderrCapture err;
                done = c.replace(lines());
            }
            ASSERT_EQ(messages.messages.size(), 1u);
            EXPECT_EQ(messages.messages[0].kind, platform::MessageKind::QuestionDefaultNo);
            EXPECT_EQ(messages.messages[0].text, c.question);
            EXPECT_EQ(done, answer == platform::kYes);
            if (answer == platform::kNo) {
                EXPECT_EQ(lines().getLineNum(), 1);
                EXPECT_EQ(lines().getLine(0)->recordText(), before);
                ASSERT_TRUE(hasSynthesisModel(lines()));
                EXPECT_EQ(S.m_cagePath.at(0), chain);
                EXPECT_EQ(S.m_ArtiGraph_Vcur.at(1).x, node.x);
                EXPECT_TRUE(doc.hasUnwrittenResult());
            } else {
                EXPECT_EQ(lines().getLineNum(), c.linesAfterYes);
                EXPECT_FALSE(S.hasSynthesizedChain());
                EXPECT_FALSE(doc.hasUnwrittenResult());
            }
        }
    }
}
