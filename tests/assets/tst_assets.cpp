// SPDX-License-Identifier: GPL-3.0-or-later
#include "talvoroicon.h"

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

// Builds a path in the test executable's directory, where the tests expect the generated pictures
// and the build tools to sit.
static QString besideTest(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

// The background comes first, then the ten cover pictures; the cover-piece test drops the first
// entry, so back must stay at index 0.
static const QStringList pictureNames = {
    QStringLiteral("back"), QStringLiteral("f1"), QStringLiteral("f2"), QStringLiteral("f3"),
    QStringLiteral("f4"),   QStringLiteral("f5"), QStringLiteral("f6"), QStringLiteral("p1"),
    QStringLiteral("p2"),   QStringLiteral("p3"), QStringLiteral("p4"),
};

// The sixteen colours in palette index order that both 4-bit icon images must carry; index 0 is
// black, 8 grey, 14 cyan and 15 white, the indices the icon tests refer to.
static const QList<QRgb> standardColours = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

/** @brief One image of an icon file, as its directory entry and bitmap header describe it. */
struct IconEntry
{
    int width = 0;
    int height = 0;
    // The raw colour-count byte; unlike width and height, a stored zero stays zero here.
    int colourCount = 0;
    int bitsPerPixel = 0;
    // palette holds 1 << bitsPerPixel entries; indices and transparent hold width * height values
    // each, top row first, so pixel (x, y) sits at y * width + x.
    QList<QRgb> palette;
    QList<int> indices;
    QList<bool> transparent;
};

// Reads with no bounds check: the caller must already know that at + 2 bytes (or at + 4 for le32)
// lie inside data.
static quint16 le16(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

static quint32 le32(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint32>(data.constData() + at);
}

// Reads the icon the way the oldest readers do: directory, BITMAPINFOHEADER, palette, colour
// bitmap, AND mask, checking that every size and offset agrees with the others.
static QList<IconEntry> parseIcon(const QByteArray &data)
{
    QList<IconEntry> entries;
    // An icon file starts with a reserved zero and then type 1, so a type-2 cursor file is refused
    // here too.
    if (data.size() < 6 || le16(data, 0) != 0 || le16(data, 2) != 1) {
        QTest::qFail("not an icon file", __FILE__, __LINE__);
        return entries;
    }
    const int count = le16(data, 4);
    // endOfLast begins at the end of the 16-byte directory entries: for three images, 6 + 48 = 54,
    // and no image data may start before that.
    qsizetype endOfLast = 6 + 16 * count;
    if (data.size() < endOfLast) {
        QTest::qFail("icon directory runs past the end", __FILE__, __LINE__);
        return entries;
    }
    for (int i = 0; i < count; ++i) {
        const qsizetype dir = 6 + 16 * i;
        IconEntry entry;
        // In the icon directory a width or height byte of 0 stands for 256.
        entry.width = quint8(data.at(dir)) ? quint8(data.at(dir)) : 256;
        entry.height = quint8(data.at(dir + 1)) ? quint8(data.at(dir + 1)) : 256;
        entry.colourCount = quint8(data.at(dir + 2));
        entry.bitsPerPixel = le16(data, dir + 6);
        const quint32 bytes = le32(data, dir + 8);
        const quint32 offset = le32(data, dir + 12);
        const QString where = QStringLiteral("image %1: ").arg(i);
        // Because offset must be at or past the end of the previous image, images must be stored
        // in directory order without overlapping; gaps between them pass.
        if (offset < endOfLast || qsizetype(offset) + bytes > data.size()) {
            QTest::qFail(qPrintable(where + QStringLiteral("overlaps or runs past the end")),
                         __FILE__, __LINE__);
            return {};
        }
        endOfLast = offset + bytes;

        const int bpp = entry.bitsPerPixel;
        // Rows are padded to 4 bytes: a 32-pixel 4-bit row takes (128 + 31) / 32 * 4 = 16 bytes
        // and its mask row (32 + 31) / 32 * 4 = 4; a 16-pixel 4-bit row takes 8, and its mask row
        // still 4.
        const int colourRow = (entry.width * bpp + 31) / 32 * 4;
        const int maskRow = (entry.width + 31) / 32 * 4;
        // Every palette must be full, 1 << bpp entries, because the expected size below counts all
        // of them.
        const int paletteSize = 1 << bpp;
        // The entry's byte count must match exactly: the 32x32 4-bit image needs 40 + 64 + (16 +
        // 4) * 32 = 744 bytes.
        const qsizetype expected =
            40 + 4 * paletteSize + qsizetype(colourRow + maskRow) * entry.height;
        // Requires a 40-byte BITMAPINFOHEADER whose height is double the icon's, covering the
        // colour bitmap and the mask, with one plane, the directory's bit depth and compression 0.
        const bool headerOk = le32(data, offset) == 40
            && le32(data, offset + 4) == quint32(entry.width)
            && le32(data, offset + 8) == quint32(2 * entry.height) && le16(data, offset + 12) == 1
            && le16(data, offset + 14) == bpp && le32(data, offset + 16) == 0 && bytes == expected;
        if (!headerOk) {
            QTest::qFail(qPrintable(where + QStringLiteral("header disagrees with the directory")),
                         __FILE__, __LINE__);
            return {};
        }
        const qsizetype paletteAt = offset + 40;
        for (int c = 0; c < paletteSize; ++c) {
            const char *p = data.constData() + paletteAt + 4 * c;
            // Palette entries are stored blue, green, red, then a reserved byte, so p[2] is red.
            entry.palette.append(qRgb(quint8(p[2]), quint8(p[1]), quint8(p[0])));
        }
        const qsizetype colourAt = paletteAt + 4 * paletteSize;
        const qsizetype maskAt = colourAt + qsizetype(colourRow) * entry.height;
        for (int y = 0; y < entry.height; ++y) {
            const int stored = entry.height - 1 - y; // bottom row first
            for (int x = 0; x < entry.width; ++x) {
                // Pixel x starts at bit x * bpp of its row, which only works for 1, 2, 4 or 8
                // bits: at 4 bpp, x = 3 is in byte 1 with shift 8 - 4 - 4 = 0, the low nibble,
                // while even x take the high nibble.
                const quint8 byte = data.at(colourAt + stored * colourRow + x * bpp / 8);
                const int shift = 8 - bpp - (x * bpp) % 8;
                entry.indices.append((byte >> shift) & (paletteSize - 1));
                const quint8 mask = data.at(maskAt + stored * maskRow + x / 8);
                // A set mask bit marks a transparent pixel; the most significant bit of each byte
                // is the leftmost of its eight pixels.
                entry.transparent.append(mask & (0x80 >> (x % 8)));
            }
        }
        entries.append(entry);
    }
    return entries;
}

/** @brief Checks the pictures and the icon that the build generates. */
class TestAssets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void picturesAreCompleteJpegs_data();
    void picturesAreCompleteJpegs();
    void picturesDifferClearly();
    void everyCoverPieceHidesSomethingToSee_data();
    void everyCoverPieceHidesSomethingToSee();
    void iconHoldsThreePaletteImages();
    void twoColourImageMatchesTheColourOne();
    void iconReadsBackThroughQt();
    void windowIconCoversSmallAndLargeSizes();
    void makeIconRefusesBadPixelImages_data();
    void makeIconRefusesBadPixelImages();
    void renderPicturesRefusesOutsideReferences();
};

void TestAssets::picturesAreCompleteJpegs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    for (const QString &name : pictureNames) {
        // The background must be 794x575, and every other picture 517x445.
        const QSize size = name == QLatin1String("back") ? QSize(794, 575) : QSize(517, 445);
        QTest::newRow(qPrintable(name)) << name << size;
    }
}

void TestAssets::picturesAreCompleteJpegs()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    const QString path = besideTest(name + QStringLiteral(".jpg"));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path + QLatin1String(": missing")));
    const QByteArray bytes = file.readAll();
    // Qt's reader would accept a PNG under this name, and a truncated JPEG too.
    QVERIFY2(bytes.startsWith("\xff\xd8\xff"), "does not start like a JPEG");
    QVERIFY2(bytes.endsWith("\xff\xd9"), "JPEG is not complete");

    QImageReader reader(path);
    // Deciding from content makes a file named .jpg that holds some other format report that
    // format, so the comparison fails.
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
}

void TestAssets::picturesDifferClearly()
{
    // Compared as thumbnails, so that a recoloured or shifted copy counts as the same picture.
    QList<QImage> thumbs;
    for (const QString &name : pictureNames) {
        const QImage image(besideTest(name + QStringLiteral(".jpg")));
        QVERIFY2(!image.isNull(), qPrintable(name));
        // Scaling to 24x20 without keeping the aspect ratio gives every picture the same 480
        // pixels, whatever its size, so any two can be compared pixel by pixel.
        thumbs.append(image.scaled(24, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                          .convertToFormat(QImage::Format_RGB32));
    }
    for (qsizetype a = 0; a < thumbs.size(); ++a) {
        // Starting b at a + 1 compares each unordered pair once: eleven pictures give 55 pairs.
        for (qsizetype b = a + 1; b < thumbs.size(); ++b) {
            double sum = 0;
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 24; ++x) {
                    const QRgb p = thumbs.at(a).pixel(x, y);
                    const QRgb q = thumbs.at(b).pixel(x, y);
                    sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                        + std::abs(qBlue(p) - qBlue(q));
                }
            }
            // The mean absolute difference over 24 * 20 * 3 = 1440 channel samples must exceed 30
            // out of 255.
            const double mean = sum / (24 * 20 * 3);
            QVERIFY2(mean > 30,
                     qPrintable(QStringLiteral("%1 and %2 differ by only %3 per channel")
                                    .arg(pictureNames.at(a), pictureNames.at(b))
                                    .arg(mean, 0, 'f', 1)));
        }
    }
}

void TestAssets::everyCoverPieceHidesSomethingToSee_data()
{
    QTest::addColumn<QString>("name");
    // mid(1) leaves out back, so only the ten cover pictures get a row.
    for (const QString &name : pictureNames.mid(1))
        QTest::newRow(qPrintable(name)) << name;
}

void TestAssets::everyCoverPieceHidesSomethingToSee()
{
    QFETCH(QString, name);
    const QImage image = QImage(besideTest(name + QStringLiteral(".jpg")))
                             .convertToFormat(QImage::Format_Grayscale8);
    QVERIFY(!image.isNull());
    // The ten pieces in pixels inside the box; the right and bottom ones reach past it.
    const QList<QRect> pieces = {
        { 0, 0, 105, 65 },     { 416, 0, 105, 65 },    { 416, 360, 105, 169 },
        { 0, 360, 105, 169 },  { 416, 64, 121, 297 },  { 104, 0, 313, 65 },
        { 0, 64, 105, 297 },   { 104, 360, 313, 153 }, { 328, 64, 89, 297 },
        { 104, 64, 225, 297 },
    };
    QStringList flat;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Clipping to the picture trims the pieces that reach past it: piece 3, {416, 360, 105,
        // 169}, keeps 101x85 of a 517x445 image.
        const QRect area = pieces.at(i) & image.rect();
        double sum = 0, squares = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const double v = image.constScanLine(y)[x];
                sum += v;
                squares += v * v;
            }
        }
        const double n = double(area.width()) * area.height();
        // The standard deviation of the grey levels, as the mean of the squares minus the square
        // of the mean; a spread of 12 or less counts as flat.
        const double spread = std::sqrt(squares / n - (sum / n) * (sum / n));
        if (spread <= 12)
            flat.append(QStringLiteral("%1 (spread %2)").arg(i + 1).arg(spread, 0, 'f', 1));
    }
    QVERIFY2(
        flat.isEmpty(),
        qPrintable(QStringLiteral("nearly flat under pieces ") + flat.join(QLatin1String(", "))));
}

void TestAssets::iconHoldsThreePaletteImages()
{
    QFile file(QStringLiteral(":/icons/talvoro.ico"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<IconEntry> entries = parseIcon(file.readAll());
    // Exactly three images, in this order: 32x32 at 1 bit, 32x32 at 4 bits, 16x16 at 4 bits.
    QCOMPARE(entries.size(), 3);

    struct Expected
    {
        int size, bpp;
        QList<QRgb> palette;
        QList<int> mustUse; // the picture: outline, white window, cyan bar, grey shadow
    };
    const QList<Expected> expected = {
        { 32, 1, { qRgb(0, 0, 0), qRgb(255, 255, 255) }, { 0, 1 } },
        { 32, 4, standardColours, { 0, 15, 14, 8 } },
        { 16, 4, standardColours, { 0, 15, 14, 8 } },
    };
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const IconEntry &entry = entries.at(i);
        const Expected &want = expected.at(i);
        QCOMPARE(entry.width, want.size);
        QCOMPARE(entry.height, want.size);
        QCOMPARE(entry.bitsPerPixel, want.bpp);
        // The directory's colour count must be the full palette size, 2 at 1 bpp and 16 at 4 bpp.
        QCOMPARE(entry.colourCount, 1 << want.bpp);
        QCOMPARE(entry.palette, want.palette);
        QVERIFY2(entry.transparent.contains(true) && entry.transparent.contains(false),
                 "mask must have transparent and opaque pixels");
        QList<int> opaqueColours;
        for (qsizetype p = 0; p < entry.indices.size(); ++p) {
            // Where the mask is set the colour bits are still combined with the screen, and only
            // index 0, black with all bits clear, leaves it as it was.
            if (entry.transparent.at(p))
                QVERIFY2(entry.indices.at(p) == 0, "transparent pixel would tint the screen");
            else
                opaqueColours.append(entry.indices.at(p));
        }
        // Each listed index must appear on at least one opaque pixel, so a picture lacking, say,
        // the grey shadow fails.
        for (const int colour : want.mustUse)
            QVERIFY2(opaqueColours.contains(colour),
                     qPrintable(QStringLiteral("image %1 lacks colour %2").arg(i).arg(colour)));
    }
}

void TestAssets::twoColourImageMatchesTheColourOne()
{
    QFile file(QStringLiteral(":/icons/talvoro.ico"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<IconEntry> entries = parseIcon(file.readAll());
    QCOMPARE(entries.size(), 3);
    const IconEntry &mono = entries.at(0);
    const IconEntry &colour = entries.at(1);
    // The two 32x32 images must share the same mask pixel for pixel; the 16x16 image is not
    // compared.
    QCOMPARE(mono.transparent, colour.transparent);
    // White stays white, black and the grey shadow turn black, the cyan title bar turns into
    // stripes: of two cyan pixels one above the other, one is black and one white.
    int stripePairs = 0;
    for (qsizetype p = 0; p < colour.indices.size(); ++p) {
        if (colour.transparent.at(p))
            continue;
        const int c = colour.indices.at(p);
        const int m = mono.indices.at(p);
        // Indices other than 0, 8, 14 and 15 are not checked against the two-colour image.
        if (c == 15)
            QCOMPARE(m, 1);
        else if (c == 0 || c == 8)
            QCOMPARE(m, 0);
        // Rows are 32 pixels wide, so p + 32 is the pixel straight below: p = 40 is (8, 1), and 72
        // below it is (8, 2).
        const qsizetype below = p + 32;
        if (c == 14 && below < colour.indices.size() && colour.indices.at(below) == 14
            && !colour.transparent.at(below)) {
            QVERIFY2(m != mono.indices.at(below),
                     qPrintable(
                         QStringLiteral("title bar not striped at %1,%2").arg(p % 32).arg(p / 32)));
            ++stripePairs;
        }
    }
    // At least one such vertical cyan pair must exist, so a title bar less than two pixels high
    // fails.
    QVERIFY(stripePairs > 0);
}

void TestAssets::iconReadsBackThroughQt()
{
    // A second, independent reader must see the same three images.
    QImageReader reader(QStringLiteral(":/icons/talvoro.ico"), "ico");
    // Qt's ico reader must find the same three images, and each must come with an alpha channel.
    QCOMPARE(reader.imageCount(), 3);
    QList<QSize> sizes;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QVERIFY(image.hasAlphaChannel());
        sizes.append(image.size());
    }
    QCOMPARE(sizes, QList<QSize>({ { 32, 32 }, { 32, 32 }, { 16, 16 } }));
}

void TestAssets::windowIconCoversSmallAndLargeSizes()
{
    const QIcon icon = talvoroIcon();
    QVERIFY(!icon.isNull());
    // Each size must show the colour picture (never the two-colour one): a cyan title bar,
    // a white window and a clear background, sampled at the same places of the 32-unit grid.
    for (const int size : { 16, 32, 64 }) {
        const QImage image = icon.pixmap(size, size).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        const auto at = [&](int x, int y) {
            // Sample points are given on the 32-unit grid and scaled down with integer division:
            // at size 16, (10, 7) becomes pixel (5, 3); at 64, pixel (20, 14).
            return image.pixelColor(x * size / 32, y * size / 32);
        };
        QCOMPARE(at(0, 0).alpha(), 0);
        // rgba() equals qRgb only for a fully opaque pixel, since qRgb sets alpha to 255.
        QCOMPARE(at(10, 7).rgba(), qRgb(0, 255, 255));
        QCOMPARE(at(16, 24).rgba(), qRgb(255, 255, 255));
    }
}

void TestAssets::makeIconRefusesBadPixelImages_data()
{
    QTest::addColumn<QByteArray>("xpm32");
    QTest::addColumn<QString>("complaint");
    const QByteArray head = "/* XPM */\nstatic const char *x[] = {\n";
    // A well-formed 16x16 XPM of one colour, so its size is the only thing to refuse.
    QByteArray wrongSize = head + "\"16 16 1 1\",\"k c #000000\",";
    for (int i = 0; i < 16; ++i)
        wrongSize += "\"kkkkkkkkkkkkkkkk\"" + QByteArray(i < 15 ? "," : "};");
    QByteArray offPalette = head + "\"32 32 2 1\",\"k c #000000\",\"o c #FF8000\",";
    // All 32x32 pixels are black except column 7 of row 3, which uses a colour outside
    // standardColours, the pixel the expected complaint names.
    for (int i = 0; i < 32; ++i)
        offPalette += QByteArray(i == 3 ? "\"kkkkkkko" + QByteArray(24, 'k') + "\""
                                        : "\"" + QByteArray(32, 'k') + "\"")
            + QByteArray(i < 31 ? "," : "};");
    QTest::newRow("wrong size") << wrongSize << QStringLiteral("not 32x32");
    QTest::newRow("colour outside the palette")
        << offPalette << QStringLiteral("pixel 7,3 is not one of the 16 standard colours");
    // Each complaint must appear in the tool's error output together with the bad file's path.
    QTest::newRow("not an image") << QByteArray("hello") << QStringLiteral("cannot read");
}

void TestAssets::makeIconRefusesBadPixelImages()
{
    QFETCH(QByteArray, xpm32);
    QFETCH(QString, complaint);
    QTemporaryDir dir;
    QFile bad(dir.filePath(QStringLiteral("bad.xpm")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write(xpm32);
    bad.close();

    QProcess tool;
    // The tool gets the SVG source, the bad 32x32 image, the proper 16x16 image and the output
    // directory; refusing the 32x32 one, it must exit with 1 and write no talvoro.ico.
    tool.start(besideTest(QStringLiteral("talvoro-make-icon")),
               { QStringLiteral(TALVORO_ICON_SOURCE_DIR "/talvoro.svg"), bad.fileName(),
                 QStringLiteral(TALVORO_ICON_SOURCE_DIR "/talvoro-16.xpm"), dir.path() });
    // waitForFinished waits up to Qt's default of 30 seconds and returns false if the tool could
    // not be started or did not finish in time.
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitCode(), 1);
    const QString message = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(message.contains(bad.fileName()) && message.contains(complaint), qPrintable(message));
    QVERIFY2(!QFile::exists(dir.filePath(QStringLiteral("talvoro.ico"))),
             "a refused icon must not be written");
}

void TestAssets::renderPicturesRefusesOutsideReferences()
{
    QTemporaryDir dir;
    QFile scene(dir.filePath(QStringLiteral("stray.svg")));
    QVERIFY(scene.open(QIODevice::WriteOnly));
    // The scene's image refers to an absolute path outside the given directory; the tool must
    // refuse it and name both the scene and that path.
    scene.write("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10\" height=\"10\">"
                "<image width=\"10\" height=\"10\" xlink:href=\"/usr/share/pixmaps/x.png\"/>"
                "</svg>");
    scene.close();

    QProcess tool;
    tool.start(besideTest(QStringLiteral("talvoro-render-pictures")),
               { dir.path(), scene.fileName() });
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitCode(), 1);
    const QString message = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(message.contains(scene.fileName()) && message.contains("/usr/share/pixmaps/x.png"),
             qPrintable(message));
    // dir.path() is where stray.jpg would have been written, so its absence shows the refused
    // scene produced no output.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("stray.jpg"))));
}

QTEST_MAIN(TestAssets)
#include "tst_assets.moc"
