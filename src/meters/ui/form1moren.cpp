/*
 * Builds the non-modal tool-defaults window: two frames of three fields each, one for the current
 * target points and one for the voltage target points. Reading sends each point's name to the
 * adapter and shows the reply in its field. Writing sends name=value for all six points, then the
 * save command, and tells the operator whether the status after saving equals the expected save
 * reply. Closing hides the window and emits unloaded, which the meter page uses to read its meters
 * again.
 */
#include "meters/ui/form1moren.h"

#include "link/commands.h"
#include "shell/controls.h"
#include "shell/frmtest.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace rx::meters {

using namespace shell::controls;

Form1_moren::Form1_moren(shell::frmTest &main)
    : QWidget(&main, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      main_(main)
{
    setObjectName(QStringLiteral("Form1_moren"));
    setWindowTitle(QStringLiteral("工具默认设置"));
    // An accepted close deletes the window.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::NonModal);

    auto *intro = new QPlainTextEdit(this);
    intro->setObjectName(QStringLiteral("Text1"));
    intro->setGeometry(12, 12, 416, 72);
    intro->setReadOnly(true);
    intro->setProperty("display", QStringLiteral("meter"));
    intro->setPlainText(QStringLiteral("这是脱机工具校准时的电流和电压设置页面。脱机工具以下面所列数\n"
                                       "据进行电流目标值校准。写入数据会被掉电保存。\n"));

    const QString captions[] = {QStringLiteral("零位:"), QStringLiteral("中点:"), QStringLiteral("满度:")};
    // Each frame holds three rows 36 pixels apart, each a caption label beside a text field whose
    // pointer is stored in fields[i], so fields needs three slots.
    auto pointFrame = [&](int index, const QString &caption, int x, const QString &fieldBase, QLineEdit **fields) {
        auto *f = frame(this, element(QStringLiteral("Frame1"), index), caption, QRect(x, 96, 202, 146));
        for (int i = 0; i < 3; ++i) {
            const QString name = element(fieldBase, i);
            label(f, QStringLiteral("Label_") + name, captions[i], QRect(10, 30 + i * 36, 50, 28));
            fields[i] = text(f, name, QRect(64, 30 + i * 36, 124, 28));
        }
    };
    pointFrame(0, QStringLiteral("电流模式输出设置值(mA)"), 12, QStringLiteral("Text1_ajz"), ajz_);
    pointFrame(1, QStringLiteral("电压模式输出设置值(V)"), 226, QStringLiteral("Text1_vjz"), vjz_);

    auto *read = button(this, QStringLiteral("Command_rd_jz"), QStringLiteral("读取"), QRect(12, 254, 202, 36));
    auto *write = button(this, QStringLiteral("Command_wr_jz"), QStringLiteral("写入"), QRect(226, 254, 202, 36));
    connect(read, &QPushButton::clicked, this, &Form1_moren::Command_rd_jz_Click);
    connect(write, &QPushButton::clicked, this, &Form1_moren::Command_wr_jz_Click);

    setFixedSize(440, 302);
}

void Form1_moren::open()
{
    QRect place(QPoint(), size());
    place.moveCenter(main_.geometry().center());
    move(place.topLeft());
    show();
    Command_rd_jz_Click();
}

QLineEdit *Form1_moren::Text1_ajz(int index) const
{
    // An index outside 0-2 gives nullptr.
    return index >= 0 && index < 3 ? ajz_[index] : nullptr;
}

QLineEdit *Form1_moren::Text1_vjz(int index) const
{
    return index >= 0 && index < 3 ? vjz_[index] : nullptr;
}

QList<Form1_moren::Point> Form1_moren::points() const
{
    // Reads and writes run in this order, current points before voltage points.
    return {{QStringLiteral("AJZL"), ajz_[0]}, {QStringLiteral("AJZM"), ajz_[1]}, {QStringLiteral("AJZH"), ajz_[2]},
            {QStringLiteral("VJZL"), vjz_[0]}, {QStringLiteral("VJZM"), vjz_[1]}, {QStringLiteral("VJZH"), vjz_[2]}};
}

void Form1_moren::Command_rd_jz_Click()
{
    AdapterLink &link = main_.services().link;
    // Each field shows the adapter's reply, with up to 400 ms of waiting for each point.
    for (const Point &p : points())
        p.field->setText(link.Comm_Send(p.command, 400));
}

void Form1_moren::Command_wr_jz_Click()
{
    AdapterLink &link = main_.services().link;
    // A field's text is sent as typed, and the field is then replaced by the adapter's reply.
    for (const Point &p : points())
        p.field->setText(link.Comm_Send(p.command + QLatin1Char('=') + p.field->text(), 400));
    main_.showStatus(link.Comm_Send(cmd::SaveAdapter, 400));
    main_.services().clock.sleepMs(100);
    // The status text that the save reply set is compared after the pause to choose the message.
    main_.services().prompt.message(main_.statusText() == cmd::SaveOk ? savedMessage : saveFailedMessage);
}

void Form1_moren::closeEvent(QCloseEvent *event)
{
    // When the guard defers the close, the event is left unaccepted and nothing is emitted.
    if (main_.guard().deferClose(this, event))
        return;
    event->accept();
    hide(); // gone from view while the main window reads its meters
    emit unloaded();
}

} // namespace rx::meters
