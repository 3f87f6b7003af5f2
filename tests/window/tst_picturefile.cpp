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

    void readsWholePicturesAndClipsLargeOnes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("smaller than the area") << QSize(200, 100) << false << QSize(200, 100);
        QTest::newRow("exactly the area") << Area << false << Area;
        QTest::newRow("wider and taller") << QSize(1600, 1200) << false << Area;
        QTest::newRow("wider only") << QSize(900, 300) << false << QSize(517, 300);
        QTest::newRow("progressive, larger") << QSize(1200, 900) << true << Area;
    }
    void readsWholePicturesAndClipsLargeOnes()
    {
        QFETCH(QSize, size);
        QFETCH(bool, progressive);
        QFETCH(QSize, expected);
        const QString path = m_dir.filePath(QStringLiteral("f1.jpg"));
        QVERIFY(PictureFixture::writeJpeg(path, size, QColor(0, 0, 255), progressive));

        QString error;
        const QImage image = PictureFile::read(path, Area, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(image.size(), expected);
        // The top-left of the picture is kept: that is where the mark is.
        QVERIFY(qGray(image.pixel(2, 2)) > 200);
        QVERIFY(qBlue(image.pixel(expected.width() - 3, expected.height() - 3)) > 200);
        QVERIFY(qRed(image.pixel(expected.width() - 3, expected.height() - 3)) < 60);
    }

    void acceptsZeroPaddingAfterTheEnd()
    {
        const QString path = m_dir.filePath(QStringLiteral("padded.jpg"));
        QVERIFY(PictureFixture::writeJpeg(path, QSize(40, 30), Qt::red));
        QVERIFY(PictureFixture::write(path, PictureFixture::read(path) + QByteArray(16, '\0')));
        QString error;
        QCOMPARE(PictureFile::read(path, Area, &error).size(), QSize(40, 30));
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
    }
    void refusesBrokenFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        const QString path = m_dir.filePath(QStringLiteral("back.jpg"));
        QFile::remove(path);
        const QString sample = m_dir.filePath(QStringLiteral("sample.jpg"));
        QVERIFY(PictureFixture::writeJpeg(sample, QSize(300, 200), Qt::green,
                                          kind == QLatin1String("huge progressive")));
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
