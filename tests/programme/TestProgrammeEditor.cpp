// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhraseSlots.h"
#include "PlayList.h"
#include "ProgrammeEditor.h"
#include "SettingKeys.h"
#include "SettingsStore.h"
#include "StoredProgramme.h"

#include <QTemporaryDir>
#include <QtTest>

// The bars' limits, their nested update order, the trim, the warnings and the
// play list's capacity, without widgets.
class TestProgrammeEditor : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function, so each one gets a fresh folder, settings
    // file, play list and editor.
    void init();
    void limitsFollowPlayAndSilence_data();
    void limitsFollowPlayAndSilence();
    void captionsShowHoursAndMinutes_data();
    void captionsShowHoursAndMinutes();
    void equalValueRunsNothingButRestoreDoes();
    void loweringCyclesTrimsThePlayList_data();
    void loweringCyclesTrimsThePlayList();
    void warnings_data();
    void warnings();
    void addKeepsTheCapacity_data();
    void addKeepsTheCapacity();
    void deleteRemovesExactlyTheSelection_data();
    void deleteRemovesExactlyTheSelection();
    void storedNumbersAreReadLeniently_data();
    void storedNumbersAreReadLeniently();
    void storedEntriesNoSlotBearsAreLeftOut();

private:
    // The window's load: restore P, S, c, then raise P's minimum.
    void load(int play, int silence, int cycles);

    // These members are destroyed in reverse order, so the editor, which was given references to
    // the list and the settings, goes before either of them.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<PlayList> m_list;
    std::unique_ptr<ProgrammeEditor> m_editor;
};

void TestProgrammeEditor::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<SettingsStore>(m_dir->filePath(QStringLiteral("avilo.ini")));
    // Names slots 1 to 8 with their defaults, and the next line then blanks slot 8, so one slot
    // bears no name.
    for (int slot = 1; slot <= 8; ++slot)
        m_settings->write(SettingKeys::slotName(slot), PhraseSlots::defaultName(slot));
    m_settings->write(SettingKeys::slotName(8), QString());
    m_list = std::make_unique<PlayList>();
    m_editor = std::make_unique<ProgrammeEditor>(*m_list, *m_settings);
}

// Mirrors the window's load order. hideWarning runs last so a warning raised by a restore, such as
// the play warning at P 719, does not carry into the test.
void TestProgrammeEditor::load(int play, int silence, int cycles)
{
    m_editor->restorePlay(play);
    m_editor->restoreSilence(silence);
    m_editor->restoreCycles(cycles);
    m_editor->raisePlayMinimum();
    m_editor->hideWarning();
}

// silenceMax is 720 - P, and cycleMax is the largest c with (c + 1) * (P + S) <= 1441, capped at
// 100. For 120 and 30: 1441 / 150 = 9.6, so c + 1 = 9 and c = 8. For P = S = 7: 1441 / 14 = 102.9,
// giving c = 101, which is cut to 100. For 131: 1441 / 131 = 11 exactly, so c = 10.
void TestProgrammeEditor::limitsFollowPlayAndSilence_data()
{
    QTest::addColumn<int>("play");
    QTest::addColumn<int>("silence");
    QTest::addColumn<int>("cycles");
    QTest::addColumn<int>("silenceMax");
    QTest::addColumn<int>("cycleMax");
    QTest::addColumn<int>("silenceAfter");
    QTest::addColumn<int>("cyclesAfter");

    QTest::newRow("first use: 120 and 30") << 120 << 30 << 3 << 600 << 8 << 30 << 3;
    QTest::newRow("P 719 pulls S down to 1, cycles to 1") << 719 << 30 << 3 << 1 << 1 << 1 << 1;
    QTest::newRow("P = S = 1: 719 cut to 100") << 1 << 1 << 100 << 719 << 100 << 1 << 100;
    QTest::newRow("P = S = 7: 101 cut to 100") << 7 << 7 << 100 << 713 << 100 << 7 << 100;
    QTest::newRow("P + S = 15: 95") << 8 << 7 << 100 << 712 << 95 << 7 << 95;
    QTest::newRow("P + S = 720: one cycle") << 360 << 360 << 3 << 360 << 1 << 360 << 1;
    QTest::newRow("P + S = 131: ten cycles fill 1441") << 100 << 31 << 10 << 620 << 10 << 31 << 10;
    // P 5000 comes down to 719, leaving a silence maximum of 1; S -4 rises to 1. Then (c + 1) *
    // 720 <= 1441 allows only c = 1.
    QTest::newRow("stored values beyond the bars are clamped")
        << 5000 << -4 << 900 << 1 << 1 << 1 << 1;
    // P 0 rises to 1, which with S 1 leaves room for 100 cycles, so a stored 0 cycles stays 0.
    QTest::newRow("stored P 0 becomes 1") << 0 << 1 << 0 << 719 << 100 << 1 << 0;
}

void TestProgrammeEditor::limitsFollowPlayAndSilence()
{
    QFETCH(int, play);
    QFETCH(int, silence);
    QFETCH(int, cycles);
    load(play, silence, cycles);
    QTEST(m_editor->silence().maximum, "silenceMax");
    QTEST(m_editor->cycles().maximum, "cycleMax");
    QTEST(m_editor->silence().value, "silenceAfter");
    QTEST(m_editor->cycles().value, "cyclesAfter");
    // After a load the cycle caption shows the same number as the cycle bar.
    QCOMPARE(m_editor->cycleCap(), m_editor->cycles().value);
    // The invariants every programme keeps.
    const int p = m_editor->play().value;
    const int s = m_editor->silence().value;
    QVERIFY(p >= 1 && p + s <= 720);
    QVERIFY((m_editor->cycles().value + 1) * (p + s) <= 1441);
}

// hours is minutes / 60 and the rest is minutes % 60; for 719 that is 11 and 59.
void TestProgrammeEditor::captionsShowHoursAndMinutes_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("rest");
    QTest::newRow("120") << 120 << 2 << 0;
    QTest::newRow("719") << 719 << 11 << 59;
    QTest::newRow("59") << 59 << 0 << 59;
    QTest::newRow("60") << 60 << 1 << 0;
}

void TestProgrammeEditor::captionsShowHoursAndMinutes()
{
    QFETCH(int, minutes);
    QTEST(ProgrammeEditor::hours(minutes), "hours");
    QTEST(ProgrammeEditor::minutesPastHour(minutes), "rest");
}

// Setting a bar to the value it already has runs no handling at all. A restore with the same value
// still runs it, with one warningHidden from the play bar's handler.
void TestProgrammeEditor::equalValueRunsNothingButRestoreDoes()
{
    load(120, 30, 3);
    QSignalSpy changes(m_editor.get(), &ProgrammeEditor::barsChanged);
    QSignalSpy hidden(m_editor.get(), &ProgrammeEditor::warningHidden);
    m_editor->setPlay(120);
    m_editor->setCycles(3);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(hidden.count(), 0);
    m_editor->restorePlay(120);
    QVERIFY(changes.count() > 0);
    QCOMPARE(hidden.count(), 1); // the play bar's change handling ran
}

// The play list holds at most cycles + 1 entries, and each cycle change that cuts entries emits
// playListTrimmed once. Six entries going 5 to 4 to 3 are cut to 5 and then to 4, giving two
// signals.
void TestProgrammeEditor::loweringCyclesTrimsThePlayList_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("steps"); // cycle values set in turn
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("boxes");

    QTest::newRow("5 to 3 in one change, six entries: one box")
        << 6 << 5 << QList<int>{3} << 4 << 1;
    QTest::newRow("5 to 3 a step at a time: a box each") << 6 << 5 << QList<int>{4, 3} << 4 << 2;
    QTest::newRow("5 to 4 with five entries: nothing") << 5 << 5 << QList<int>{4} << 5 << 0;
    QTest::newRow("0 with two entries keeps the first") << 2 << 1 << QList<int>{0} << 1 << 1;
}

void TestProgrammeEditor::loweringCyclesTrimsThePlayList()
{
    QFETCH(int, entries);
    QFETCH(int, from);
    QFETCH(QList<int>, steps);
    // With P = S = 10, (c + 1) * 20 <= 1441 allows c = 71, so the start values used here are never
    // clamped.
    load(10, 10, from);
    for (int i = 0; i < entries; ++i)
        m_list->append(QStringLiteral("e%1").arg(i));
    QSignalSpy boxes(m_editor.get(), &ProgrammeEditor::playListTrimmed);
    for (int value : steps)
        m_editor->setCycles(value);
    QTEST(m_list->size(), "left");
    QTEST(static_cast<int>(boxes.count()), "boxes");
    // The trim keeps the front of the list.
    QCOMPARE(m_list->first(), QStringLiteral("e0"));
}

// Every row starts from 120, 30 and 3 cycles. "p 700" pulls S from 30 down to 20, and the play
// change hides the silence warning. "s 300" makes P + S = 420, and 1441 / 420 = 3.4 allows only c
// = 2, so cycles drop from 3 and the cycle warning shows.
void TestProgrammeEditor::warnings_data()
{
    // Each step: "p N", "s N", "c N" set a bar; "fp", "fs", "fc" focus one; "hide".
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("warning"); // empty: none shows

    QTest::newRow("P to 719: the play-time warning")
        << QStringList{"p 719"} << ProgrammeEditor::PlayWarning;
    QTest::newRow("P focused at 719: the longer text")
        << QStringList{"p 719", "fp"} << ProgrammeEditor::PlayFocusWarning;
    QTest::newRow("P below 719 hides any warning") << QStringList{"p 719", "p 700"} << QString();
    QTest::newRow("S at its maximum") << QStringList{"s 600"} << ProgrammeEditor::SilenceWarning;
    QTest::newRow("S off its maximum: the warning stays")
        << QStringList{"s 600", "s 500"} << ProgrammeEditor::SilenceWarning;
    QTest::newRow("S focused at its maximum")
        << QStringList{"s 600", "hide", "fs"} << ProgrammeEditor::SilenceWarning;
    QTest::newRow("P pulling S down: the play change hides the silence warning")
        << QStringList{"p 700"} << QString();
    QTest::newRow("cycles at their maximum: shown")
        << QStringList{"c 8"} << ProgrammeEditor::CycleWarning;
    QTest::newRow("cycles focused at their maximum")
        << QStringList{"c 8", "hide", "fc"} << ProgrammeEditor::CycleWarning;
    QTest::newRow("cycles below the maximum hide it") << QStringList{"c 8", "c 7"} << QString();
    QTest::newRow("S rising cuts cycles: the cycle warning tells why")
        << QStringList{"s 300"} << ProgrammeEditor::CycleWarning;
}

void TestProgrammeEditor::warnings()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, warning);
    load(120, 30, 3);
    for (const QString& step : steps) {
        // For "fp" or "hide" there is no second section, so value is 0 and goes unused.
        const int value = step.section(QLatin1Char(' '), 1).toInt();
        if (step.startsWith(QStringLiteral("p ")))
            m_editor->setPlay(value);
        else if (step.startsWith(QStringLiteral("s ")))
            m_editor->setSilence(value);
        else if (step.startsWith(QStringLiteral("c ")))
            m_editor->setCycles(value);
        else if (step == QStringLiteral("fp"))
            m_editor->focusPlay();
        else if (step == QStringLiteral("fs"))
            m_editor->focusSilence();
        else if (step == QStringLiteral("fc"))
            m_editor->focusCycles();
        else
            m_editor->hideWarning();
    }
    // warning() is empty when none shows, which maps to the empty string in the rows.
    QCOMPARE(m_editor->warning().value_or(QString()), warning);
}

// Capacity is cycles + 1: with 0 cycles the second add is refused, and with 3 cycles the fifth is.
void TestProgrammeEditor::addKeepsTheCapacity_data()
{
    QTest::addColumn<int>("cycles");
    QTest::addColumn<int>("adds");
    QTest::addColumn<int>("kept");
    QTest::newRow("0 cycles: one entry fits") << 0 << 2 << 1;
    QTest::newRow("3 cycles: four fit") << 3 << 5 << 4;
}

void TestProgrammeEditor::addKeepsTheCapacity()
{
    QFETCH(int, cycles);
    QFETCH(int, adds);
    load(10, 10, cycles);
    ProgrammeEditor::AddResult last = ProgrammeEditor::AddResult::Added;
    for (int i = 0; i < adds; ++i)
        last = m_editor->add(3);
    QTEST(m_list->size(), "kept");
    QCOMPARE(last, ProgrammeEditor::AddResult::NoRoom);
    QCOMPARE(ProgrammeEditor::message(last),
             QStringLiteral("With your current cycle settings there is no room to add more "
                            "phrases.  Try adding more cycle times."));
    QCOMPARE(m_list->first(), QStringLiteral("Hey Cutie"));
}

// Indices in selected refer to the list as it stood before the delete. Removing 4, then 0, then 2
// one by one would leave e1 and e2, while the expected e1 and e3 show that e0, e2 and e4 go.
void TestProgrammeEditor::deleteRemovesExactlyTheSelection_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("hasCurrent");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("message");

    const QString selectFirst =
        QStringLiteral("You must select an Item from the list Below first!  Then press Delete.");
    QTest::newRow("empty list") << 0 << false << QList<int>{} << QStringList{}
                                << QStringLiteral("You must Add an Item from the list Above "
                                                  "before you can delete anything!");
    QTest::newRow("no current entry")
        << 2 << false << QList<int>{} << QStringList{"e0", "e1"} << selectFirst;
    QTest::newRow("current but unselected: nothing")
        << 2 << true << QList<int>{} << QStringList{"e0", "e1"} << QString();
    QTest::newRow("one selected") << 3 << true << QList<int>{1} << QStringList{"e0", "e2"}
                                  << QString();
    QTest::newRow("scattered selection")
        << 5 << true << QList<int>{4, 0, 2} << QStringList{"e1", "e3"} << QString();
}

void TestProgrammeEditor::deleteRemovesExactlyTheSelection()
{
    QFETCH(int, entries);
    QFETCH(bool, hasCurrent);
    QFETCH(QList<int>, selected);
    // With 10 cycles the list holds up to 11 entries, so all five fit.
    load(10, 10, 10);
    for (int i = 0; i < entries; ++i)
        m_list->append(QStringLiteral("e%1").arg(i));
    const auto result = m_editor->remove(hasCurrent, selected);
    QTEST(m_list->entries(), "left");
    QTEST(ProgrammeEditor::message(result), "message");
}

// Leading blanks are skipped and reading stops at the first non-digit. No digits gives 0, a sign
// is kept, and a huge number is clamped to 1000000.
void TestProgrammeEditor::storedNumbersAreReadLeniently_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");
    QTest::newRow("digits") << "120" << 120;
    QTest::newRow("blanks around") << " 45 " << 45;
    QTest::newRow("trailing text") << "12abc" << 12;
    QTest::newRow("no number") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("negative") << "-3" << -3;
    QTest::newRow("huge") << "99999999999999999999" << 1000000;
}

void TestProgrammeEditor::storedNumbersAreReadLeniently()
{
    QFETCH(QString, text);
    QTEST(leadingNumber(text), "number");
}

// With 3 the readers cover playitem0 to playitem3, four keys. The borne reader drops "gone" and
// the lower-case "rooster", and reads the missing key as "Hello". The raw reader keeps every value
// and gives an empty string for the missing key.
void TestProgrammeEditor::storedEntriesNoSlotBearsAreLeftOut()
{
    m_settings->write(QStringLiteral("cycle"), QStringLiteral("playitem0"),
                      QStringLiteral("Rooster"));
    m_settings->write(QStringLiteral("cycle"), QStringLiteral("playitem1"), QStringLiteral("gone"));
    m_settings->write(QStringLiteral("cycle"), QStringLiteral("playitem2"),
                      QStringLiteral("rooster"));
    // playitem3 is missing: it reads as "Hello", which slot 1 bears.
    QCOMPARE(StoredProgramme::readBorneEntries(*m_settings, 3), (QStringList{"Rooster", "Hello"}));
    QCOMPARE(StoredProgramme::readRawEntries(*m_settings, 3),
             (QStringList{"Rooster", "gone", "rooster", ""}));
}

QTEST_GUILESS_MAIN(TestProgrammeEditor)
#include "TestProgrammeEditor.moc"
