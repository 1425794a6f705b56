// Writes the sample sheet: a gently domed rectangle of 360 x 240 units, 30 units high in the
// middle and flat along its rim, as an OFF mesh of 49 x 33 vertices and 3072 triangles facing +z.
// It has one border, so a curve can be drawn on it; a curve from one side to the other is some
// 250 to 370 units long, the lengths the sample ladder is assembled at.
//
// Usage: qm_sheetmesh OUTPUT.off
#include <cmath>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.off\n", argv[0]);
        return 2;
    }
    constexpr int kColumns = 48;
    constexpr int kRows = 32;
    constexpr double kWidth = 360.0;
    constexpr double kDepth = 240.0;
    constexpr double kHeight = 30.0;
    constexpr double kPi = 3.14159265358979323846;
    std::FILE* f = std::fopen(argv[1], "w");
    if (!f) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::fprintf(f, "OFF\n%d %d 0\n", (kColumns + 1) * (kRows + 1), 2 * kColumns * kRows);
    for (int j = 0; j <= kRows; ++j) {
        for (int i = 0; i <= kColumns; ++i) {
            const double x = kWidth * (static_cast<double>(i) / kColumns - 0.5);
            const double y = kDepth * (static_cast<double>(j) / kRows - 0.5);
            const double z = kHeight * std::cos(kPi * x / kWidth) * std::cos(kPi * y / kDepth);
            std::fprintf(f, "%.4f %.4f %.4f\n", x, y, std::fabs(z) < 5e-5 ? 0.0 : z);
        }
    }
    auto index = [](int i, int j) { return j * (kColumns + 1) + i; };
    for (int j = 0; j < kRows; ++j) {
        for (int i = 0; i < kColumns; ++i) {
            const int a = index(i, j), b = index(i + 1, j), c = index(i + 1, j + 1), d = index(i, j + 1);
            // The diagonals alternate, so the sheet has no preferred direction.
            if ((i + j) % 2 == 0) {
                std::fprintf(f, "3 %d %d %d\n3 %d %d %d\n", a, b, c, a, c, d);
            } else {
                std::fprintf(f, "3 %d %d %d\n3 %d %d %d\n", a, b, d, b, c, d);
            }
        }
    }
    if (std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
