#pragma once

#include "sim/simbench.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTimer>
#include <QWidget>

// A small window to play the bench by hand: set pressure and temperature,
// watch the board's true output, inject faults and type bench commands.
class BenchPanel : public QWidget {
    Q_OBJECT
public:
    BenchPanel(rx::sim::SimBench &bench, const QString &device, QWidget *parent = nullptr);

    // Shows a command typed elsewhere (standard input) and its reply.
    void showCommand(const QString &line, const QString &reply);

private:
    void run(const QString &line);
    void refresh();

    rx::sim::SimBench &bench_;
    QDoubleSpinBox *pressure_;
    QSlider *pressureSlider_;
    QDoubleSpinBox *temperature_;
    QLabel *mode_;
    QLabel *output_;
    QLabel *requests_;
    QComboBox *faults_;
    QLineEdit *command_;
    QPlainTextEdit *log_;
    QTimer refreshTimer_;
    int shownLog_ = 0;
};
