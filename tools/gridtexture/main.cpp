// Renders the grid image the 3D view shows behind the scene: 800 x 800 pixels of light grey
// with a line every 20 pixels and a stronger line every 100 pixels (cells of 100 x 100).
//
// Usage: qm_gridtexture OUTPUT.jpg
#include <cstdio>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.jpg\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    constexpr int kSize = 800;
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(QColor(236, 236, 236));
    QPainter p(&image);
    for (int i = 0; i <= kSize; i += 20) {
        const bool major = i % 100 == 0;
        p.setPen(QPen(major ? QColor(120, 120, 130) : QColor(200, 200, 206), major ? 2 : 1));
        p.drawLine(i, 0, i, kSize);
        p.drawLine(0, i, kSize, i);
    }
    p.end();
    if (!image.save(QString::fromLocal8Bit(argv[1]), "JPG", 92)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
