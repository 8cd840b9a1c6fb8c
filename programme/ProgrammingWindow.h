// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

struct AppContext;
class MainWindow;
class PlayList;
class ProgrammeEditor;
class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class ScheduleRunner;
class TiledBackground;
class Timer;

// The programming window (Form5): the programme's bars and play list, Play
// and Stop. While it is open the main window is hidden; it plays through the
// main window's player and repeat loop, and going back shows the main window.
// Loading runs at construction; leaving destroys the window.
class ProgrammingWindow : public QWidget {
    Q_OBJECT
public:
    // `splash`, when given, is closed once the window has loaded.
    ProgrammingWindow(AppContext& context, MainWindow& mainWindow, QWidget* splash = nullptr);
    ~ProgrammingWindow() override;

    // The "Program play times" command's part after the main window has
    // stopped its player: opens this window and hides the main window.
    static ProgrammingWindow* open(AppContext& context, MainWindow& mainWindow,
                                   QWidget* splash = nullptr);

    // Play and Stop, as their buttons do.
    void play();
    void stop();

    ProgrammeEditor& editor() { return *m_editor; }
    ScheduleRunner& runner() { return *m_runner; }
    PlayList& playList() { return *m_list; }

signals:
    // Play is about to start a programme (quick tips clear themselves here).
    void aboutToPlay();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildCaptions();
    void connectRules();
    void load();
    void place();
    QRect twips(int left, int top, int width, int height) const;
    QLabel* makeCaption(const QString& name, const QString& text, int left, int top,
                        int shadowRight = 20, int shadowDown = 15);

    void syncBars();
    void onPauseChanged(int pause);
    void showPauseText();
    void showWarning(const QString& text);
    void hideWarning();
    void showHelp(const QString& text);
    void hideHelp();
    void add();
    void remove();
    void setProgrammeControlsEnabled(bool enabled);
    void showStatus(bool shown);
    void onFinished();

    AppContext& m_context;
    MainWindow& m_main;
    QPointer<QWidget> m_splash;
    PlayList* m_list = nullptr;
    ProgrammeEditor* m_editor = nullptr;
    ScheduleRunner* m_runner = nullptr;

    TiledBackground* m_client = nullptr;
    QScrollBar* play_amt = nullptr;
    QScrollBar* silence_amt = nullptr;
    QScrollBar* cycle_val = nullptr;
    QScrollBar* HScroll1 = nullptr;
    QLabel* HR1 = nullptr;
    QLabel* Min1 = nullptr;
    QLabel* HR2 = nullptr;
    QLabel* Min2 = nullptr;
    QLabel* cycle_cap = nullptr;
    QLabel* Label22 = nullptr;
    QListWidget* List1 = nullptr;
    QListWidget* List2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QLabel* Label26 = nullptr;
    QLabel* Label45 = nullptr;
    QLabel* status = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label50 = nullptr;
    QLabel* Label25 = nullptr;
    QLabel* Label46 = nullptr;
    QLabel* hlp2 = nullptr;
    QLabel* Hlp = nullptr;
    QPlainTextEdit* TipText = nullptr;
    QCheckBox* Check1 = nullptr;
    QWidget* Image1 = nullptr;
    QWidget* Image2 = nullptr;
    QWidget* Image3 = nullptr;
    QWidget* Image4 = nullptr;
    Timer* HT2 = nullptr;
    Timer* HT = nullptr;
};
