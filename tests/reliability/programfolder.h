// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_PROGRAMFOLDER_H
#define TALVORO_PROGRAMFOLDER_H

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

/**
 * @brief A private copy of the built program with its pictures and character, to break freely.
 *
 * The program reads its files from its own directory, so it is linked (or copied) into a
 * temporary one inside the build tree, beside fresh copies of every file it reads.
 */
class ProgramFolder
{
public:
    static QStringList files()
    {
        return { "back.jpg", "f1.jpg", "f2.jpg", "f3.jpg", "f4.jpg", "f5.jpg",
                 "f6.jpg",   "p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "Zindrel.acs" };
    }

    ProgramFolder()
        : m_dir(QCoreApplication::applicationDirPath() + QStringLiteral("/program-XXXXXX"))
    { }

    // Empty on success, else what is missing.
    QString populate()
    {
        if (!m_dir.isValid())
            return QStringLiteral("no temporary directory: ") + m_dir.errorString();
        const QDir built(QCoreApplication::applicationDirPath());
        const QString program = built.filePath(QStringLiteral("talvoro"));
        // A hard link is as good as a copy of the sanitized binary, and far cheaper.
        if (::link(QFile::encodeName(program).constData(),
                   QFile::encodeName(path(QStringLiteral("talvoro"))).constData())
                != 0
            && !QFile::copy(program, path(QStringLiteral("talvoro"))))
            return QStringLiteral("cannot copy ") + program;
        for (const QString &file : files()) {
            if (!QFile::copy(built.filePath(file), path(file)))
                return QStringLiteral("cannot copy ") + built.filePath(file);
        }
        return {};
    }

    QString path(const QString &file = QString()) const { return m_dir.filePath(file); }

    // The program, set to run from here with nothing found outside this folder.
    void prepare(QProcess &process, bool onScreen = false,
                 QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const
    {
        // No installed character may stand in for one removed here.
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), path(QStringLiteral("data")));
        if (onScreen)
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        else
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.setProgram(path(QStringLiteral("talvoro")));
        process.setWorkingDirectory(path());
    }

private:
    QTemporaryDir m_dir;
};

#endif
