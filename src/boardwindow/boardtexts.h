#pragma once

#include <QString>

// What both board windows say to the operator.
namespace rx::boardwindow::text {

inline const QString dashes = QStringLiteral("-----");
inline const QString noBoard = QStringLiteral("连接不到变送器，请检查接线");
// Items that hold no number are never written as 0 over the board's value.
inline const QString itemsNotNumbers = QStringLiteral("以下数据不是有效数字，没有写入任何数据：");
// A write the board refused stops the operation before the save.
inline QString writeFailed(const QString &item)
{
    return QStringLiteral("写入失败：%1，数据没有保存。").arg(item);
}
inline const QString dacReadingInvalid = QStringLiteral("板卡DAC校准失败：电流读数无效，保留原来的DAC值。");
inline const QString dacReadingsEqual = QStringLiteral("板卡DAC校准失败：两次电流读数相同，保留原来的DAC值。");
inline const QString dacCodesOutOfRange = QStringLiteral("板卡DAC校准失败：4mA或20mA超出DAC范围，保留原来的DAC值。");

inline const QString readingAll = QStringLiteral("读取所有数据...");
inline const QString readAllDone = QStringLiteral("所有数据读取结束。");
inline const QString someItemsUnread = QStringLiteral("数据读取结束，以下数据读取失败：");
inline const QString writingAll = QStringLiteral("写入所有数据...");
inline const QString searching = QStringLiteral("搜索调试器，并设置调试器在正确的工作模式,正在搜索所有端口...");
inline const QString settingDebugMode = QStringLiteral("设置调试模式...");
inline const QString adapterReady = QStringLiteral("调试器模式设置正确。可以后续操作。");
inline const QString adapterNotFound = QStringLiteral("搜索调试器失败，检查连接和调试模式！！！");
inline const QString acquisitionOn = QStringLiteral("激活ADC读取模式...");
inline const QString acquisitionOff = QStringLiteral("关闭ADC读取模式...");
inline const QString dacCalibrating = QStringLiteral("板卡DC校准...");
inline const QString dacCalibrated = QStringLiteral("板卡DC校准结束，数据已经保存。");
inline const QString output4mA = QStringLiteral("DAC独立输出4mA电流...");
inline const QString output20mA = QStringLiteral("DAC独立输出20mA电流...");

} // namespace rx::boardwindow::text
