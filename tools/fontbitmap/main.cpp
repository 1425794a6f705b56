// Renders the bitmap font image read by CGLBitmapFont: a 256 x 256 image of 16 x 16 cells of
// 16 pixels, white glyphs on black. Cell i (column i mod 16, row i div 16, row 0 at the top) holds
// character code 32 + (i mod 128): cells 0..127 in the regular face (set 0), cells 128..255 in the
// bold face (set 1). Codes 32..126 are ASCII, 128..159 the Windows-1252 characters of those codes,
// 127 and the unassigned codes stay blank.
//
// Usage: qm_fontbitmap OUTPUT.bmp [REGULAR.ttf [BOLD.ttf]]
// Defaults are the DejaVu Sans Mono faces of the fonts-dejavu-core package.
#include <cstdio>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

namespace {

constexpr int kCell = 16;
constexpr int kGrid = 16;
constexpr int kPixelSize = 13;

// Windows-1252 characters of the codes 0x80..0x9F; 0 where the code is unassigned.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char16_t characterOfCode(int code)
{
    if (code >= 32 && code <= 126)
        return static_cast<char16_t>(code);
    if (code >= 128 && code <= 159)
        return kCp1252High[code - 128];
    return 0;
}

bool loadFace(const QString& path, QFont& font)
{
    const int id = QFontDatabase::addApplicationFont(path);
    if (id < 0) {
        std::fprintf(stderr, "Cannot load the font file %s\n", qPrintable(path));
        return false;
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty())
        return false;
    font = QFont(families.front());
    font.setPixelSize(kPixelSize);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.bmp [REGULAR.ttf [BOLD.ttf]]\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString regularPath = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                         : QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    const QString boldPath = argc > 3 ? QString::fromLocal8Bit(argv[3])
                                      : QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf");
    QFont faces[2];
    if (!loadFace(regularPath, faces[0]) || !loadFace(boldPath, faces[1]))
        return 1;
    faces[1].setBold(true);

    QImage image(kCell * kGrid, kCell * kGrid, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::white);
    for (int glyph = 0; glyph < kGrid * kGrid; ++glyph) {
        const char16_t ch = characterOfCode(32 + glyph % 128);
        if (ch == 0 || ch == u' ')
            continue;
        const QFont& font = faces[glyph / 128];
        painter.setFont(font);
        const QFontMetrics metrics(font);
        const QString text{QChar(ch)};
        const int left = (glyph % kGrid) * kCell;
        const int top = (glyph / kGrid) * kCell;
        const int advance = metrics.horizontalAdvance(text);
        const int x = left + (kCell - advance) / 2;
        const int baseline = top + (kCell - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
        painter.save();
        painter.setClipRect(left, top, kCell, kCell);
        painter.drawText(x, baseline, text);
        painter.restore();
    }
    painter.end();
    if (!image.convertToFormat(QImage::Format_RGB888).save(output, "BMP")) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(output));
        return 1;
    }
    std::printf("Wrote %s (%dx%d)\n", qPrintable(output), image.width(), image.height());
    return 0;
}
