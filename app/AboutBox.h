// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

struct AppContext;
class QLabel;
class QPushButton;

// The about box (About): the program's version in the caption, the maker's
// notice, and a jingle that loops from the moment it shows until OK.
class AboutBox : public QDialog {
    Q_OBJECT
public:
    // The help topic F1 opens here; the box has no context number of its own.
    static constexpr int HelpTopic = 100;

    explicit AboutBox(AppContext& context, QWidget* parent = nullptr);

    static QString caption();
    // Lines separated by carriage returns (character 13).
    static QString text();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();
    QString soundPath(const QString& name) const;

    AppContext& m_context;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr;
    bool m_looping = false;
};
