// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_CHARACTER_H
#define TALVORO_CHARACTER_H

#include "speaker.h"

#include <QObject>
#include <QRect>
#include <QRegion>
#include <QString>

class QWindow;

/**
 * @brief One loaded speaking character: an animated figure in its own window, with a voice.
 *
 * show(), speak() and moveTo() are queued and played strictly in order; each returns at once.
 * stop() drops what plays and what waits: the sound is cut, synthesis in flight abandoned, a
 * move halted where it is, and a pending appearance completed at once.
 */
class Character : public QObject, public Speaker
{
    Q_OBJECT
public:
    // The only language a character speaks.
    static constexpr int UnitedStatesEnglish = 1033;

    using QObject::QObject;

    // Queues the appearance. Fails at once (false, *error set) when no audio output exists.
    virtual bool show(bool fast, QString *error) = 0;
    // UnitedStatesEnglish is the only language; any other id fails with a message.
    virtual bool setLanguageId(int id, QString *error) = 0;
    virtual int languageId() const = 0;
    // Keep clear of this screen rectangle when first appearing (the main window's frame), or
    // where nothing is clear of it, of the controls (in screen pixels too).
    virtual void setAvoidRect(const QRect &rect, const QRegion &controls) = 0;
    // The character's window, for tests and for placing it; null until loaded.
    virtual QWindow *window() const = 0;
    // Text said often and in a hurry: its sound is made ahead, when the voice is free, and
    // kept, so that saying it later starts at once.
    virtual void prepare(const QString &) { }

Q_SIGNALS:
    // Every request has been played or dropped and nothing waits.
    void idle();
};

/**
 * @brief The characters loaded, by identifier, and what goes wrong with them later.
 *
 * Requests that fail after they returned (the sound server went away, say) are reported
 * through failed(); the program treats them as fatal.
 */
class CharacterCollection : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Loads the character file fileName (a bare name, looked up in the search path) under id.
    // Returns false and sets *error to a message naming the file and the fault on failure.
    virtual bool load(const QString &id, const QString &fileName, QString *error) = 0;
    // The character loaded under id, or nullptr.
    virtual Character *character(const QString &id) const = 0;

Q_SIGNALS:
    void failed(const QString &message);
};

#endif
