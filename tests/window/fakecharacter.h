// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TALVORO_FAKECHARACTER_H
#define TALVORO_FAKECHARACTER_H

#include "character.h"
#include "recordingspeaker.h"

#include <QStringList>
#include <QWindow>

/**
 * @brief A character that writes each request into a journal ("show:false", "speak:Hello") and
 * fails the request named in failAt.
 */
class FakeCharacter : public Character
{
public:
    // The same journal pointer goes to the speaker, and the character does not own it, so the list
    // must outlive the character.
    explicit FakeCharacter(QStringList *journal)
        : m_journal(journal)
        , m_speaker(journal)
    { }

    // The request is written to the journal and the window shown before the failure check, so a
    // failed show still appears in the journal and leaves the window shown.
    bool show(bool fast, QString *error) override
    {
        m_journal->append(QStringLiteral("show:%1").arg(fast ? "true" : "false"));
        m_window.show();
        return succeeds(QStringLiteral("show"), error);
    }
    bool setLanguageId(int id, QString *error) override
    {
        m_journal->append(QStringLiteral("languageId:%1").arg(id));
        // The id is stored even when the request then fails, so languageId() reports it either
        // way.
        m_languageId = id;
        return succeeds(QStringLiteral("languageId"), error);
    }
    int languageId() const override { return m_languageId; }
    void setAvoidRect(const QRect &rect, const QRegion &controls) override
    {
        avoidRect = rect;
        avoidControls = controls;
    }
    // window() is const but hands out a pointer that callers may change, hence the const_cast on
    // the member window.
    QWindow *window() const override { return const_cast<QWindow *>(&m_window); }
    void speak(const QString &text) override { m_speaker.speak(text); }
    void moveTo(int x, int y, MoveSpeed speed) override { m_speaker.moveTo(x, y, speed); }
    void stop() override { m_speaker.stop(); }

    // What the character was asked to say and where to go.
    RecordingSpeaker &recorder() { return m_speaker; }

    QString failAt;
    QRect avoidRect;
    QRegion avoidControls;

private:
    // Only the request whose name equals failAt fails, with a message naming it; error is written
    // only then, so it must be non-null for a request that failAt names.
    bool succeeds(const QString &request, QString *error)
    {
        if (failAt != request)
            return true;
        *error = QStringLiteral("The character cannot do %1.").arg(request);
        return false;
    }

    QStringList *m_journal;
    RecordingSpeaker m_speaker;
    QWindow m_window;
    int m_languageId = 0;
};

/** @brief A collection that hands out one FakeCharacter, or fails to load it. */
class FakeCharacterCollection : public CharacterCollection
{
public:
    explicit FakeCharacterCollection(QStringList *journal)
        : m_journal(journal)
        , m_character(journal)
    { }

    // Every attempt is journalled; with loadError set the load fails and the id loaded before, if
    // any, stays the one that character() answers to.
    bool load(const QString &id, const QString &fileName, QString *error) override
    {
        m_journal->append(QStringLiteral("load:%1,%2").arg(id, fileName));
        if (!loadError.isEmpty()) {
            *error = loadError;
            return false;
        }
        m_loadedId = id;
        return true;
    }
    // Returns the one fake only for the id of the last successful load, and null for any other id
    // or while lookUpFails is set; the journal entry is made even in this const method, through
    // the pointer.
    Character *character(const QString &id) const override
    {
        m_journal->append(QStringLiteral("character:") + id);
        return id == m_loadedId && !lookUpFails ? const_cast<FakeCharacter *>(&m_character)
                                                : nullptr;
    }

    FakeCharacter &fake() { return m_character; }

    QString loadError;
    bool lookUpFails = false;

private:
    QStringList *m_journal;
    FakeCharacter m_character;
    QString m_loadedId;
};

#endif
