// Draws the program's pictures into the folder given as the only argument:
//   banner.png       129 x 353, the night sky beside the main window's inputs;
//                    the program shows this one (PNG needs no image plugin)
//   banner.jpg       the same picture as JPEG, kept with the sources
//   start-glyph.png  15 x 15, the arrowhead on the START button
//   icon-N.png       the application icon, a stopwatch, N = 16, 32, 48, 64, 128
// and, for screens with two device pixels per pixel, banner@2x.png and
// start-glyph@2x.png drawn at twice the size (not enlarged from the small ones).
// Everything is drawn from fixed coordinates, so a run gives the same pictures.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QTextStream>

#include <cmath>
#include <cstdio>

namespace {

// --- Banner ------------------------------------------------------------------

void drawStar(QPainter &p, QPointF at, double radius, const QColor &color)
{
    // A four-pointed sparkle: two thin diamonds crossed, a bright core.
    QPainterPath path;
    const double w = radius * 0.22;
    path.moveTo(at.x(), at.y() - radius);
    path.lineTo(at.x() + w, at.y() - w);
    path.lineTo(at.x() + radius, at.y());
    path.lineTo(at.x() + w, at.y() + w);
    path.lineTo(at.x(), at.y() + radius);
    path.lineTo(at.x() - w, at.y() + w);
    path.lineTo(at.x() - radius, at.y());
    path.lineTo(at.x() - w, at.y() - w);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
    p.drawEllipse(at, radius * 0.25, radius * 0.25);
}

// scale: device pixels per pixel, 1 or 2.
QImage banner(int scale)
{
    QImage image(129 * scale, 353 * scale, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale); // drawn in the coordinates of the small picture

    QLinearGradient sky(0, 0, 0, 353);
    sky.setColorAt(0.00, QColor(6, 10, 58));
    sky.setColorAt(0.30, QColor(16, 36, 110));
    sky.setColorAt(0.55, QColor(52, 96, 178));
    sky.setColorAt(0.80, QColor(168, 196, 236));
    sky.setColorAt(1.00, QColor(255, 255, 255));
    p.fillRect(QRectF(0, 0, 129, 353), sky);

    // Small stars where the sky is dark: x, y, radius.
    static const double dots[][3] = {
        {14, 12, 1.0}, {47, 26, 0.8},  {103, 9, 1.1},  {80, 41, 0.7},  {24, 58, 0.9},   {117, 66, 0.8}, {60, 80, 1.0},
        {9, 101, 0.7}, {95, 108, 0.9}, {38, 126, 0.8}, {72, 140, 0.7}, {112, 150, 0.6}, {20, 160, 0.6}, {55, 172, 0.5},
    };
    p.setPen(Qt::NoPen);
    for (const auto &d : dots) {
        p.setBrush(QColor(255, 255, 230, 230));
        p.drawEllipse(QPointF(d[0], d[1]), d[2], d[2]);
    }
    drawStar(p, QPointF(31, 33), 7.0, QColor(255, 255, 220));
    drawStar(p, QPointF(92, 74), 9.0, QColor(255, 250, 200));
    drawStar(p, QPointF(45, 104), 5.5, QColor(240, 244, 255));
    drawStar(p, QPointF(105, 128), 4.5, QColor(240, 244, 255));

    // "Timer", rising from the lower left to the upper right in the lower half.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    font.setWeight(QFont::Black);
    font.setItalic(true);
    p.translate(64, 266);
    p.rotate(-58);
    QPainterPath text;
    text.addText(0, 0, font, QStringLiteral("Timer"));
    const QRectF box = text.boundingRect();
    text.translate(-box.center());
    p.setBrush(QColor(255, 255, 255, 150)); // a soft light edge under the letters
    p.setPen(Qt::NoPen);
    p.drawPath(text.translated(1.5, 1.5));
    p.setBrush(QColor(12, 24, 104));
    p.setPen(QPen(QColor(255, 255, 255), 0.8));
    p.drawPath(text);
    p.end();
    return image.convertToFormat(QImage::Format_RGB888);
}

// --- START glyph ---------------------------------------------------------------

// An arrowhead pointing left: tip at the middle of the left edge, the back
// edge upright at the right. Upper half yellow, lower half bright green, a
// dark-green outline; the rest is white and stored transparent.
QImage startGlyph()
{
    const QColor outline(0, 96, 0), upper(255, 255, 0), lower(0, 255, 0);
    QImage image(15, 15, QImage::Format_ARGB32);
    image.fill(QColor(255, 255, 255, 0));
    const int tipX = 1, backX = 13, middle = 7;
    for (int y = 1; y <= 13; ++y) {
        const int d = std::abs(y - middle);
        const int left = tipX + 2 * d; // two pixels across for each row away from the tip
        for (int x = left; x <= backX; ++x) {
            const bool edge = x <= left + 1 || x == backX || d == 6;
            image.setPixelColor(x, y, edge ? outline : (y < middle ? upper : lower));
        }
    }
    image.setPixelColor(tipX, middle, outline);
    return image;
}

// The same arrowhead at 30 x 30 for screens with two device pixels per pixel:
// drawn as a shape with smooth edges instead of doubled pixels. The outline
// keeps the small glyph's thickness, two device pixels for each pixel.
QImage startGlyph2x()
{
    const QColor outline(0, 96, 0), upper(255, 255, 0), lower(0, 255, 0);
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(QColor(255, 255, 255, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(2, 2); // in the small glyph's pixel coordinates
    // Tip at the middle of the left edge, the back edge upright at the right.
    const QPointF tip(1, 7.5), top(14, 1), bottom(14, 14);
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(top);
    arrow.lineTo(bottom);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setClipRect(QRectF(0, 0, 15, 7.5));
    p.fillPath(arrow, upper);
    p.setClipRect(QRectF(0, 7.5, 15, 7.5));
    p.fillPath(arrow, lower);
    p.setClipping(false);
    // The outline lies inside the shape: a stroke twice as wide, clipped to it.
    QPainterPathStroker stroker;
    stroker.setWidth(2.0);
    stroker.setJoinStyle(Qt::MiterJoin);
    p.setClipPath(arrow);
    p.fillPath(stroker.createStroke(arrow), outline);
    p.end();
    return image;
}

// --- Application icon -------------------------------------------------------------

// Sixteen-colour palette entries used by the small icon.
const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kSilver(192, 192, 192), kGrey(128, 128, 128), kRed(255, 0, 0),
    kNavy(0, 0, 128), kTransparent(0, 0, 0, 0);

// 16 x 16, pixel by pixel: a stopwatch with a crown, a white face, four tick
// marks, a navy minute hand at twelve and a red second hand towards two.
QImage icon16()
{
    static const char *rows[16] = {
        "......KKKK......", "......KSSK......", ".......KK.......", "....KKKKKKKK....",
        "...KWWWWNWWWK...", "..KWWWWWNWWWWK..", ".KWWWWWWNWWRWWK.", ".KWWWWWWNWRWWWK.",
        ".KNWWWWWNRWWWNK.", ".KWWWWWWKWWWWWK.", ".KWWWWWWWWWWWWK.", ".KWWWWWWWWWWWWK.",
        "..KWWWWWNWWWWK..", "...KWWWWWWWWK...", "....KKKKKKKK....", "................",
    };
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            QColor c = kTransparent;
            switch (rows[y][x]) {
            case 'K': c = kBlack; break;
            case 'W': c = kWhite; break;
            case 'S': c = kSilver; break;
            case 'G': c = kGrey; break;
            case 'R': c = kRed; break;
            case 'N': c = kNavy; break;
            default: break;
            }
            image.setPixelColor(x, y, c);
        }
    }
    return image;
}

// The same stopwatch drawn smoothly for the larger sizes.
QImage iconLarge(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0); // designed on a 64-unit square

    const QPointF centre(32, 37);
    const double radius = 24;
    // Crown and stem.
    p.setPen(QPen(kBlack, 2.5));
    p.setBrush(kSilver);
    p.drawRoundedRect(QRectF(25, 2, 14, 7), 2, 2);
    p.setBrush(kGrey);
    p.drawRect(QRectF(29.5, 9, 5, 5));
    // Case and face.
    p.setPen(QPen(kBlack, 4));
    p.setBrush(kWhite);
    p.drawEllipse(centre, radius, radius);
    // Tick marks at the quarters.
    p.setPen(QPen(kNavy, 3.5, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 2;
        const QPointF dir(std::sin(a), -std::cos(a));
        p.drawLine(centre + dir * (radius - 9), centre + dir * (radius - 3));
    }
    // Hands.
    p.setPen(QPen(kNavy, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, centre + QPointF(0, -15));
    p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
    const double a = M_PI / 3; // towards two o'clock
    p.drawLine(centre, centre + QPointF(std::sin(a), -std::cos(a)) * 18);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlack);
    p.drawEllipse(centre, 3, 3);
    p.end();
    return image;
}

bool save(const QImage &image, const QString &path, const char *format, int quality = -1)
{
    if (!image.save(path, format, quality)) {
        std::fprintf(stderr, "asset-painter: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: asset-painter OUTPUT-FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path()))
        return 1;

    const QImage smallBanner = banner(1);
    bool ok = save(smallBanner, out.filePath("banner.jpg"), "JPEG", 92);
    ok = save(smallBanner, out.filePath("banner.png"), "PNG") && ok;
    ok = save(banner(2), out.filePath("banner@2x.png"), "PNG") && ok;
    ok = save(startGlyph(), out.filePath("start-glyph.png"), "PNG") && ok;
    ok = save(startGlyph2x(), out.filePath("start-glyph@2x.png"), "PNG") && ok;
    ok = save(icon16(), out.filePath("icon-16.png"), "PNG") && ok;
    for (int size : {32, 48, 64, 128})
        ok = save(iconLarge(size), out.filePath(QStringLiteral("icon-%1.png").arg(size)), "PNG") && ok;
    return ok ? 0 : 1;
}
