// SPDX-License-Identifier: GPL-3.0-or-later
#include "picturefile.h"
#include "picturefixture.h"

#include <QTemporaryDir>
#include <QTest>

// The interior of the picture box.
static const QSize Area(517, 445);

/** @brief Only complete JPEG files are pictures, and only the part that shows is decoded. */
class TestPictureFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }

    // A complete stream is the picture, whatever follows its end.
    void readsWholePicturesAndClipsLargeOnes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("smaller than the area") << QSize(200, 100) << false << "" << QSize(200, 100);
        QTest::newRow("exactly the area") << Area << false << "" << Area;
        QTest::newRow("wider and taller") << QSize(1600, 1200) << false << "" << Area;
        QTest::newRow("wider only") << QSize(900, 300) << false << "" << QSize(517, 300);
        QTest::newRow("progressive, larger") << QSize(1200, 900) << true << "" << Area;
        QTest::newRow("trailing text")
            << QSize(200, 100) << false << "trailing text" << QSize(200, 100);
        QTest::newRow("trailing zeros")
            << QSize(200, 100) << false << "trailing zeros" << QSize(200, 100);
        QTest::newRow("a second JPEG appended")
            << QSize(200, 100) << false << "second JPEG" << QSize(200, 100);
        QTest::newRow("progressive, a second JPEG appended")
            << QSize(1200, 900) << true << "second JPEG" << Area;
        QTest::newRow("a thumbnail embedded before the scan")
            << QSize(900, 300) << false << "thumbnail" << QSize(517, 300);
    }
    void readsWholePicturesAndClipsLargeOnes()
    {
        QFETCH(QSize, size);
        QFETCH(bool, progressive);
        QFETCH(QString, extra);
        QFETCH(QSize, expected);
        const QString path = m_dir.filePath(QStringLiteral("f1.jpg"));
        const QByteArray jpeg = PictureFixture::jpeg(size, QColor(0, 0, 255), progressive);
        QVERIFY(PictureFixture::write(path, withExtra(jpeg, extra)));

        QString error;
        const QImage image = PictureFile::read(path, Area, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.size(), expected);
        // The top-left of the picture is kept: that is where the mark is.
        QVERIFY(qGray(image.pixel(2, 2)) > 200);
        QVERIFY(qBlue(image.pixel(expected.width() - 3, expected.height() - 3)) > 200);
        QVERIFY(qRed(image.pixel(expected.width() - 3, expected.height() - 3)) < 60);
    }

    // A restart marker inside the scan data belongs to it and does not end the picture.
    void readsAScanWithRestartMarkers()
    {
        const QString path = m_dir.filePath(QStringLiteral("f1.jpg"));
        QVERIFY(PictureFixture::write(path, grayWithRestartMarkers() + "trailing text"));
        QString error;
        const QImage image = PictureFile::read(path, Area, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.size(), QSize(16, 8));
        QCOMPARE(qGray(image.pixel(12, 4)), 128);
    }

    void refusesBrokenFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("missing") << "missing"
                                 << "does not exist";
        QTest::newRow("a directory") << "directory"
                                     << "not a file";
        QTest::newRow("empty") << "empty"
                               << "empty";
        QTest::newRow("cut short in the data") << "truncated"
                                               << "cut short";
        QTest::newRow("cut short in the header") << "header only"
                                                 << "cut short";
        QTest::newRow("a PNG named .jpg") << "png"
                                          << "not a JPEG";
        QTest::newRow("text") << "text"
                              << "not a JPEG";
        QTest::newRow("huge progressive") << "huge progressive"
                                          << "too large";
        QTest::newRow("frame header too short") << "short frame"
                                                << "damaged";
        QTest::newRow("giant header over little data") << "giant header"
                                                       << "far too short";
        // The thumbnail's own end-of-image marker does not end the picture.
        QTest::newRow("cut inside the scan, after a thumbnail") << "thumbnail, cut"
                                                                << "no end-of-image marker";
        QTest::newRow("cut inside the scan, another JPEG appended") << "cut, second JPEG"
                                                                    << "another JPEG stream starts";
        // A picture's segments spliced in before the end: the checks must judge the frame
        // libjpeg decodes by, the first (here, a progressive picture too large to allow).
        QTest::newRow("a second frame header after the scan") << "second frame"
                                                              << "second frame header";
    }
    void refusesBrokenFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        const QString path = m_dir.filePath(QStringLiteral("back.jpg"));
        QFile::remove(path);
        const QString sample = m_dir.filePath(QStringLiteral("sample.jpg"));
        QVERIFY(PictureFixture::writeJpeg(sample, QSize(300, 200), Qt::green,
                                          kind == QLatin1String("huge progressive")
                                              || kind == QLatin1String("second frame")));
        const QByteArray jpeg = PictureFixture::read(sample);

        if (kind == QLatin1String("directory"))
            QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("back.jpg")));
        else if (kind == QLatin1String("empty"))
            QVERIFY(PictureFixture::write(path, {}));
        else if (kind == QLatin1String("truncated"))
            QVERIFY(PictureFixture::write(path, jpeg.left(jpeg.size() * 2 / 3)));
        else if (kind == QLatin1String("header only"))
            QVERIFY(PictureFixture::write(path, jpeg.left(100)));
        else if (kind == QLatin1String("png"))
            QVERIFY(QImage(QSize(20, 20), QImage::Format_RGB32).save(path, "png"));
        else if (kind == QLatin1String("text"))
            QVERIFY(PictureFixture::write(path, "not a picture\n"));
        else if (kind == QLatin1String("huge progressive"))
            QVERIFY(PictureFixture::write(path, withFrameSize(jpeg, 30000, 30000)));
        else if (kind == QLatin1String("short frame"))
            QVERIFY(PictureFixture::write(path, withFrameLength(jpeg, 2)));
        else if (kind == QLatin1String("giant header"))
            QVERIFY(PictureFixture::write(path, withFrameSize(jpeg, 30000, 30000)));
        else if (kind == QLatin1String("thumbnail, cut"))
            QVERIFY(PictureFixture::write(path, withExtra(jpeg, "thumbnail").chopped(12)));
        else if (kind == QLatin1String("cut, second JPEG"))
            QVERIFY(PictureFixture::write(path, withExtra(jpeg.chopped(12), "second JPEG")));
        else if (kind == QLatin1String("second frame"))
            QVERIFY(
                PictureFixture::write(path,
                                      withFrameSize(jpeg, 6400, 6400).chopped(2)
                                          + PictureFixture::jpeg(QSize(48, 36), Qt::red).mid(2)));

        QString error;
        const QImage image = PictureFile::read(path, Area, &error);
        QVERIFY(image.isNull());
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY2(error.contains(why), qPrintable(error));
        QDir(path).removeRecursively();
    }

    // A large picture costs only the area that shows.
    void decodesOnlyTheAreaOfALargePicture()
    {
        const QString path = m_dir.filePath(QStringLiteral("large.jpg"));
        QVERIFY(PictureFixture::writeJpeg(path, QSize(4000, 3000), Qt::green));
        QString error;
        const QImage image = PictureFile::read(path, Area, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.size(), Area);
    }

private:
    // The stream with what cameras and other writers put before its scan or after its end.
    static QByteArray withExtra(const QByteArray &jpeg, const QString &extra)
    {
        // Red and of another size, so that a picture read from it in place of the main one shows.
        const QByteArray other = PictureFixture::jpeg(QSize(48, 36), Qt::red);
        if (extra == QLatin1String("trailing text"))
            return jpeg + "Maker notes, written after the picture\n";
        if (extra == QLatin1String("trailing zeros"))
            return jpeg + QByteArray(4096, '\0');
        if (extra == QLatin1String("second JPEG"))
            return jpeg + other;
        if (extra == QLatin1String("thumbnail"))
            return PictureFixture::withExifThumbnail(jpeg, other);
        return jpeg;
    }

    // A 16 x 8 grey picture coded by hand as two blocks with a restart marker between them: Qt's
    // writer sets no restart interval.
    static QByteArray grayWithRestartMarkers()
    {
        // One code, the single bit 0, for its one symbol: a DC difference of 0, or the end of
        // a block.
        QByteArray oneCodeTable(16, '\0');
        oneCodeTable[0] = 1;
        oneCodeTable += '\0';
        return QByteArray("\xFF\xD8", 2) + PictureFixture::segment(0xDB, '\0' + QByteArray(64, 1))
            + PictureFixture::segment(0xC0, QByteArray("\x08\x00\x08\x00\x10\x01\x01\x11\x00", 9))
            + PictureFixture::segment(0xC4, '\x00' + oneCodeTable)
            + PictureFixture::segment(0xC4, '\x10' + oneCodeTable)
            + PictureFixture::segment(0xDD, QByteArray("\x00\x01", 2))
            + PictureFixture::segment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6))
            // Each block is the two bits 00, padded with ones.
            + QByteArray("\x3F\xFF\xD0\x3F\xFF\xD9", 6);
    }

    // Where the frame header's marker starts, or -1.
    static qsizetype frameHeaderAt(const QByteArray &jpeg)
    {
        for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
            const auto marker = quint8(jpeg[i + 1]);
            if (quint8(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2))
                return i;
        }
        return -1;
    }

    // The same stream with its frame header claiming another size.
    static QByteArray withFrameSize(QByteArray jpeg, int width, int height)
    {
        const qsizetype at = frameHeaderAt(jpeg);
        if (at < 0)
            return {};
        jpeg[at + 5] = char(height >> 8);
        jpeg[at + 6] = char(height & 0xFF);
        jpeg[at + 7] = char(width >> 8);
        jpeg[at + 8] = char(width & 0xFF);
        return jpeg;
    }

    // The same stream with its frame header's length field set to length.
    static QByteArray withFrameLength(QByteArray jpeg, int length)
    {
        const qsizetype at = frameHeaderAt(jpeg);
        if (at < 0)
            return {};
        jpeg[at + 2] = char(length >> 8);
        jpeg[at + 3] = char(length & 0xFF);
        return jpeg;
    }

    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
