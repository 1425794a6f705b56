// The 2D option form on its template: the colour-range sliders pushing each other, the arrow
// sliders and "Double Heads", the colour-map chooser, "UI locker" over every 2D view, and the
// background and colour-bar previews probed by pixel.
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

#include "support/PseudoColor.h"
#include "support/gl/GLDraw.h"
#include "doc2d/OptionFormView2d.h"
#include "tests/doc2d/Doc2DFixture.h"

class OptionForm2dTest : public Doc2DTest {
protected:
    OptionForm2dTest()
    {
        form = std::make_unique<COptionFormView2d>();
        view->attachOptionView(form.get());
        form->OnInitialUpdate();
        form->resize(900, 160);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    ~OptionForm2dTest() override { form.reset(); }

    QSlider* slider(int id) { return qobject_cast<QSlider*>(form->item(id)); }
    void key(int id, Qt::Key k, int times = 1)
    {
        QSlider* s = slider(id);
        s->setFocus();
        for (int i = 0; i < times; ++i)
            QTest::keyClick(s, k);
    }
    QImage formPicture() { return form->grab().toImage(); }

    std::unique_ptr<COptionFormView2d> form;
};

TEST_F(OptionForm2dTest, ControlsOfTheTemplateWithTheirStartSettings)
{
    struct Slider {
        int id, low, high, pos;
    };
    for (const Slider& s : {Slider{1554, 0, 100, 0}, Slider{1555, 0, 100, 100}, Slider{1556, 0, 200, 100},
                            Slider{1557, 0, 200, 100}, Slider{1558, 0, 200, 100}, Slider{1559, 0, 200, 100}}) {
        SCOPED_TRACE(s.id);
        QSlider* w = slider(s.id);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->minimum(), s.low);
        EXPECT_EQ(w->maximum(), s.high);
        EXPECT_EQ(w->value(), s.pos);
        EXPECT_TRUE(w->isEnabled());
    }
    EXPECT_EQ(slider(1554)->tickInterval(), 10);
    for (int id : {1560, 1227})
        EXPECT_NE(qobject_cast<QCheckBox*>(form->item(id)), nullptr) << id;
    EXPECT_EQ(form->itemText(1560), "Double Heads");
    EXPECT_EQ(form->itemText(1227), "UI locker");
    for (int id : {1561, 1553, 1562, 1563, 1564, 1565})
        EXPECT_NE(form->item(id), nullptr) << id;
}

TEST_F(OptionForm2dTest, RangeSlidersPushEachOtherAndSetTheColourRange)
{
    form->setSliderPos(1555, 30);  // by program: no notification, the map keeps its range
    EXPECT_DOUBLE_EQ(view->colorMap().m_colorMax, 1.0);
    form->setSliderPos(1554, 30);
    key(1554, Qt::Key_Right);  // low 31 passes high 30: high becomes 32
    EXPECT_EQ(slider(1554)->value(), 31);
    EXPECT_EQ(slider(1555)->value(), 32);
    EXPECT_DOUBLE_EQ(view->colorMap().m_colorMin, 0.31);
    EXPECT_DOUBLE_EQ(view->colorMap().m_colorMax, 0.32);

    key(1555, Qt::Key_Left, 2);  // high 30 below low 31: low becomes 29
    EXPECT_EQ(slider(1555)->value(), 30);
    EXPECT_EQ(slider(1554)->value(), 29);
    EXPECT_DOUBLE_EQ(view->colorMap().m_colorMin, 0.29);
    EXPECT_DOUBLE_EQ(view->colorMap().m_colorMax, 0.30);

    // At low = 100 the high slider stays at its maximum.
    key(1554, Qt::Key_End);
    EXPECT_EQ(slider(1554)->value(), 100);
    EXPECT_EQ(slider(1555)->value(), 100);
    EXPECT_DOUBLE_EQ(view->colorMap().m_colorMin, 1.0);

    // The lines are coloured again with the new range.
    addRects({{0, 0, 10, 10}, {20, 0, 30, 10}});
    lines().m_colorize = true;
    key(1554, Qt::Key_Home);
    CPseudoColorRGB expected;
    expected.setColorRange(0.0, 1.0);
    unsigned char rgb[3];
    expected.colorBytes(rgb, 1.0);
    EXPECT_EQ(lines().getLine(1)->m_lineColor, makeArgb(255, rgb[0], rgb[1], rgb[2]));
}

TEST_F(OptionForm2dTest, ArrowSlidersAndDoubleHeadsConfigureTheArrowDrawer)
{
    CGLArrow& arrow = view->arrow();
    addRects({{0, 0, 10, 10}});
    const QImage before = rendered();
    key(1556, Qt::Key_Right);     // length 101
    key(1557, Qt::Key_Left, 2);   // diameter 98
    key(1558, Qt::Key_Right, 3);  // head length 103
    key(1559, Qt::Key_Left);      // head diameter 99
    EXPECT_FLOAT_EQ(arrow.lengthScale(), 1.01f);
    EXPECT_FLOAT_EQ(arrow.shaftRadius(), 0.04f * 0.98f);
    EXPECT_FLOAT_EQ(arrow.headLength(), 1.03f);
    EXPECT_FLOAT_EQ(arrow.headRadius(), 0.04f * 0.98f * 1.99f);
    // A click on a label applies the sliders as they stand (here moved by the program).
    form->setSliderPos(1556, 150);
    EXPECT_FLOAT_EQ(arrow.lengthScale(), 1.01f);
    QTest::mouseClick(form.get(), Qt::LeftButton, {}, form->item(1563)->geometry().center());
    EXPECT_FLOAT_EQ(arrow.lengthScale(), 1.5f);
    // The 2D window draws no arrows: the picture stays as it was.
    EXPECT_EQ(rendered(), before);
    EXPECT_FALSE(arrow.doubleHeads());
    QTest::mouseClick(qobject_cast<QCheckBox*>(form->item(1560)), Qt::LeftButton);
    EXPECT_TRUE(arrow.doubleHeads());
    QTest::mouseClick(qobject_cast<QCheckBox*>(form->item(1560)), Qt::LeftButton);
    EXPECT_FALSE(arrow.doubleHeads());
}

TEST_F(OptionForm2dTest, ChooserSetsTheMapTypeAndTheSetting)
{
    auto* combo = qobject_cast<QComboBox*>(form->item(1552));
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(view->colorMap().type(), CPseudoColorRGB::Cool);
    EXPECT_EQ(settings.m_pseudoColorType, 2);
    QTest::keyClick(combo, Qt::Key_Home);  // "Jet"
    EXPECT_EQ(view->colorMap().type(), 0);
    EXPECT_EQ(settings.m_pseudoColorType, 0);

    // A map type outside the list shows "(Error)" instead of a selection.
    view->colorMap().setType(12);
    messages.messages.clear();
    form->OnInitialUpdate();
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->placeholderText(), QStringLiteral("(Error)"));
}

TEST_F(OptionForm2dTest, UiLockerLocksEveryTwoDView)
{
    // A second 2D window.
    CMosk_2Ddoc doc2;
    CMosk_2Dview view2;
    view2.attachDocument(&doc2);
    view2.resize(200, 200);
    view2.m_editMode = CMosk_2Dview::kModeRectangle;
    view->m_editMode = CMosk_2Dview::kModeRectangle;

    auto* locker = qobject_cast<QCheckBox*>(form->item(1227));
    ASSERT_NE(locker, nullptr);
    QTest::mouseClick(locker, Qt::LeftButton);
    EXPECT_TRUE(g_uiLocked);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "WARNING");
    EXPECT_EQ(messages.messages[0].text, "Be careful! UI is locked now! Mouse won't work!");

    for (CMosk_2Dview* v : {view.get(), &view2}) {
        drag(v, QPoint(20, 20), QPoint(80, 60));
        EXPECT_EQ(static_cast<CMosk_2Ddoc*>(v->GetDocument())->lines()->getLineNum(), 0);
    }

    QTest::mouseClick(locker, Qt::LeftButton);
    EXPECT_FALSE(g_uiLocked);
    EXPECT_EQ(messages.messages.size(), 1u);  // clearing it says nothing
    drag(&view2, QPoint(20, 20), QPoint(80, 60));
    EXPECT_EQ(doc2.lines()->getLineNum(), 1);
}

TEST_F(OptionForm2dTest, PreviewsShowTheViewBackgroundAndTheColourBar)
{
    const QRect bg = form->item(1561)->geometry();
    // Inside the frames of the two previews.
    const QRect bar = form->item(1553)->geometry().adjusted(1, 1, -1, -1);
    QImage pic = formPicture();
    // The view paints white, and so does the preview.
    EXPECT_EQ(pic.pixelColor(bg.center()), QColor(255, 255, 255));
    EXPECT_EQ(rendered().pixelColor(3, 3), QColor(255, 255, 255));

    // The bar runs through the jet map from its left edge.
    CPseudoColorRGB jet;
    auto colourAt = [&](CPseudoColorRGB& map, int x) {
        unsigned char rgb[3];
        map.colorBytes(rgb, static_cast<double>(x - bar.left()) / bar.width());
        return QColor(rgb[0], rgb[1], rgb[2]);
    };
    const int y = bar.center().y();
    for (int x : {bar.left(), bar.left() + bar.width() / 2, bar.left() + bar.width() - 2})
        EXPECT_EQ(pic.pixelColor(x, y), colourAt(jet, x)) << x;
    EXPECT_NE(pic.pixelColor(bar.left(), y), pic.pixelColor(bar.left() + bar.width() - 2, y));

    // Another map, another bar.
    auto* combo = qobject_cast<QComboBox*>(form->item(1552));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);  // "Hot"
    pic = formPicture();
    CPseudoColorRGB hot;
    hot.setType(CPseudoColorRGB::Hot);
    EXPECT_EQ(pic.pixelColor(bar.left() + 10, y), colourAt(hot, bar.left() + 10));

    // A chosen background shows in the preview and in the view.
    dialogs.colorAnswers = {0x00FF00u};
    QTest::mouseClick(form.get(), Qt::LeftButton, {}, bg.center());
    EXPECT_EQ(formPicture().pixelColor(bg.center()), QColor(0, 255, 0));
    EXPECT_EQ(rendered().pixelColor(3, 3), QColor(0, 255, 0));
    // A new 2D view makes it white again, for every view and the preview.
    CMosk_2Dview another;
    EXPECT_EQ(formPicture().pixelColor(bg.center()), QColor(255, 255, 255));
    EXPECT_EQ(rendered().pixelColor(3, 3), QColor(255, 255, 255));
}
