#pragma once

#include <QWidget>

class QLineEdit;

namespace rx::shell {
class frmTest;
}

namespace rx::meters {

// The tool-defaults window "工具默认设置": the adapter's six stored target
// points for offline calibration. Not modal; every open reads the adapter
// afresh, and closing makes the main window read its meters again.
class Form1_moren : public QWidget {
    Q_OBJECT
public:
    static inline const QString savedMessage = QStringLiteral("数据已写入，保存成功");
    static inline const QString saveFailedMessage = QStringLiteral("数据写入异常！");

    explicit Form1_moren(shell::frmTest &main);

    // Shows the window centred on the main window, then loads it.
    void open();

    void Command_rd_jz_Click();
    void Command_wr_jz_Click();

    QLineEdit *Text1_ajz(int index) const;
    QLineEdit *Text1_vjz(int index) const;

signals:
    // The window was closed (its unload).
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Point {
        QString command; // read with the name, write with name + "="
        QLineEdit *field;
    };
    QList<Point> points() const;

    shell::frmTest &main_;
    QLineEdit *ajz_[3] = {};
    QLineEdit *vjz_[3] = {};
};

} // namespace rx::meters
