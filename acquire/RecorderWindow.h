// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecorderForm.h"
#include "RecordingSession.h"

#include <QMainWindow>
#include <functional>
#include <memory>

struct AppContext;
enum class Answer;
class InputLevelPanel;
class TakeWaveform;
struct CleaningJob;
class QCheckBox;
class QThreadPool;
class SlotChooser;
class Timer;
class WaveDevice;

// The recorder (record): records a new phrase from the microphone for the
// slot picked in the chooser, over the slot's own file or into a file named
// after a newly typed phrase name, and saves it or puts the old sound back.
// Its controls are those of its form.
class RecorderWindow : public QMainWindow, private RecorderForm {
    Q_OBJECT
public:
    // `slot` is the one picked in the chooser; the window records for it
    // until it closes.
    RecorderWindow(AppContext& context, SlotChooser& chooser, int slot, QWidget* parent = nullptr);
    ~RecorderWindow() override;

    // The chooser puts the slot's name in, selected whole.
    void putName(const QString& name);

    // File > Save recording (savit): the take replaces the slot's sound and
    // its name goes on the phrase button; the window then closes.
    void saveTake();
    // Before the window closes (unloadit): a take not saved is offered for
    // saving, or the old sound is put back.
    void offerToSaveOnClose();
    // The program ends while the window is open: nothing is saved, and every
    // file moved aside for a recording goes back.
    void programEnding();

    bool nameTyped() const { return m_nameTyped; }
    bool ownTake() const { return m_ownTake; }
    bool takeStarted() const { return m_takeStarted; }
    // A Record press waits for its files to be made ready.
    bool preparingTake() const { return m_awaitedPress != 0; }
    const RecordingSession& session() const { return m_session; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectControls();
    void load();
    void activate();
    QRect restPlace(const PictureButton* button) const;

    void pressLook(PictureButton* button, const QString& picture);
    void restLook(PictureButton* button, const QString& picture);
    void play();
    void stop();
    void record();
    bool mayRecordInto(const QString& target);
    void startTake(quint64 press, RecordingSession::Result result, const QString& target);
    void runFileStep(std::function<void()> step);
    void putBackLater();
    // A take under a newly typed name begins (newone).
    void takeNewName();
    void limitReached();
    void editSoundLevels();
    void setLamp(bool lit);
    void attachInputLevels();
    void showTake();
    // The take with its noise lowered, cleaned off the window's thread once
    // and kept, so that the box can be ticked and unticked at once.
    void noiseReductionToggled(bool on);
    void startCleaning();
    void cleaningDone(const std::shared_ptr<CleaningJob>& job);
    void finishCleaning();
    void putTakeSound();
    void dropTake();
    Answer ask(const QString& text, int style);

    AppContext& m_context;
    SlotChooser& m_chooser;
    const int m_slot;
    RecordingSession m_session;
    // The session's file steps, one after another, off the window's thread.
    std::unique_ptr<QThreadPool> m_fileSteps;

    Timer* Timer1 = nullptr;
    InputLevelPanel* m_inputLevels = nullptr;
    TakeWaveform* m_waveform = nullptr;
    QCheckBox* m_noiseReduction = nullptr;
    // The last take as recorded, and as cleaned once that is done.
    std::vector<int16_t> m_take;
    int m_takeRate = 0;
    std::vector<int16_t> m_cleaned;
    bool m_cleanedInUse = false;             // the player has the cleaned take
    std::shared_ptr<CleaningJob> m_cleaning; // the cleaning under way
    std::unique_ptr<QThreadPool> m_cleaners;
    std::unique_ptr<WaveDevice> mrec;
    std::unique_ptr<WaveDevice> mplay;

    QString m_origPath; // orig_path
    QString m_newName;  // new_name
    QString m_recPath;  // rec_path, once its files are ready
    quint64 m_presses = 0;
    quint64 m_awaitedPress = 0; // the Record press whose files are being prepared
    bool m_saved = false;
    bool m_nameTyped = false;
    bool m_ownTake = false;
    bool m_takeStarted = false;
    bool m_activated = false;
    bool m_closing = false;
    bool m_takeEnded = false; // the lamp went out: the take's waveform is due
};
