// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecorderForm.h"
#include "RecordingFileSteps.h"

#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <vector>

struct AppContext;
enum class Answer;
struct MessageStyle;
class InputLevelPanel;
class TakeCleaner;
class TakeWaveform;
class QCheckBox;
class SlotChooser;
class Timer;
class WaveDevice;

// The recorder (record): records a new phrase from the microphone for the
// slot picked in the chooser, over the slot's own file or into a file named
// after a newly typed phrase name, and saves it or puts the old sound back.
// Its controls are those of its form.
//
// The window's own files, by job: RecorderWindow.cpp builds it and answers
// its controls and menus; RecorderWindowTakes.cpp plays, records and stops
// over its two players within the recording limit and shows the take to be
// trimmed; RecorderWindowSaving.cpp saves a take and closes the window. Its
// files' steps run in RecordingFileSteps, the noise reduction in
// TakeCleaner.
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
    const RecordingSession& session() const { return m_files.session(); }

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
    // A take under a newly typed name begins (newone).
    void takeNewName();
    void limitReached();
    void editSoundLevels();
    void setLamp(bool lit);
    void attachInputLevels();
    void showTake();
    void noiseReductionToggled(bool on);
    // The player sounds and saves the take as the box says, and the waveform
    // shows it, handles where they are.
    void putTakeSound(const std::vector<int16_t>& sound, int rate);
    Answer ask(const QString& text, MessageStyle style);

    AppContext& m_context;
    SlotChooser& m_chooser;
    const int m_slot;
    RecordingFileSteps m_files;

    Timer* Timer1 = nullptr;
    InputLevelPanel* m_inputLevels = nullptr;
    TakeWaveform* m_waveform = nullptr;
    QCheckBox* m_noiseReduction = nullptr;
    TakeCleaner* m_cleaner = nullptr;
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
