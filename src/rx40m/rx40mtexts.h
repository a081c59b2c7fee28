#pragma once

#include <QString>

// What the RX-40M board window says to the operator.
namespace rx::rx40m::text {

inline const QString windowCaption = QStringLiteral("RX-40M智能压力变送器板卡校准软件/V1.00");
inline const QString dashes = QStringLiteral("-----");

// Refusals and failures.
inline const QString needReadAll = QStringLiteral("请先全部读取变送器数据，然后再执行此功能");
inline const QString noBoard = QStringLiteral("连接不到变送器，请检查接线");
inline const QString readFailed = QStringLiteral("读取失败！！");
inline const QString outOfRange = QStringLiteral("当前输入超过数据范围，请重新输入!!");
inline const QString notPressureMode = QStringLiteral("当前不是压力值，无法采集,请切换到压力值模式");
inline const QString zeroClearNeedsRead = QStringLiteral("请先全读数据吧。");
inline const QString ammeterUnstable = QStringLiteral("电流表未稳定，请稍后执行此功能！！");
inline const QString notInZeroClearRange = QStringLiteral("输出不在清零范围，无法执行此操作");
// Items that hold no number are never written as 0 over the board's value.
inline const QString itemsNotNumbers = QStringLiteral("以下数据不是有效数字，没有写入任何数据：");
// A write the board refused stops the operation before the save.
inline QString writeFailed(const QString &item)
{
    return QStringLiteral("写入失败：%1，数据没有保存。").arg(item);
}
inline const QString fitImpossible = QStringLiteral("采集值不足以拟合（有相同的采集值），校准系数没有更新。");
inline const QString spreadImpossible = QStringLiteral("校准零点或校准满度不是数字，无法均分校准点。");
inline const QString dacReadingInvalid = QStringLiteral("板卡DAC校准失败：电流读数无效，保留原来的DAC值。");
inline const QString dacReadingsEqual = QStringLiteral("板卡DAC校准失败：两次电流读数相同，保留原来的DAC值。");
inline const QString dacCodesOutOfRange = QStringLiteral("板卡DAC校准失败：4mA或20mA超出DAC范围，保留原来的DAC值。");

// Status texts.
inline const QString readingAll = QStringLiteral("读取所有数据...");
inline const QString readAllDone = QStringLiteral("所有数据读取结束。");
inline const QString someItemsUnread = QStringLiteral("数据读取结束，以下数据读取失败：");
inline const QString applying = QStringLiteral("正在应用数据...");
inline const QString applied = QStringLiteral("写入且已经保存");
inline const QString writingAll = QStringLiteral("写入所有数据...");
inline const QString writeAllDone = QStringLiteral("所有数据写入结束，且已经掉电保存。");
inline const QString searching = QStringLiteral("搜索调试器，并设置调试器在正确的工作模式,正在搜索所有端口...");
inline const QString settingDebugMode = QStringLiteral("设置调试模式...");
inline const QString adapterReady = QStringLiteral("调试器模式设置正确。可以后续操作。");
inline const QString adapterNotFound = QStringLiteral("搜索调试器失败，检查连接和调试模式！！！");
inline const QString acquisitionOn = QStringLiteral("激活ADC读取模式...");
inline const QString acquisitionOff = QStringLiteral("关闭ADC读取模式...");
inline const QString pressureMode = QStringLiteral("读取压力ADC值...");
inline const QString bridgeMode = QStringLiteral("读取电桥ADC值...");
inline const QString commonModeVoltage = QStringLiteral("板卡共模电压为:");
inline const QString sourceOk = QStringLiteral("恒流源设置正常,可以调试。");
inline const QString sourceTooSmall = QStringLiteral("异常，恒流源设置偏小，请增大恒流源值。");
inline const QString sourceTooLarge = QStringLiteral("异常，恒流源设置偏大，请减小恒流源值。");
inline const QString dacCalibrating = QStringLiteral("板卡DC校准...");
inline const QString dacCalibrated = QStringLiteral("板卡DC校准结束，数据已经保存。");
inline const QString output4mA = QStringLiteral("DAC独立输出4mA电流...");
inline const QString output20mA = QStringLiteral("DAC独立输出20mA电流...");

// Captions that show state.
inline const QString zeroCleared = QStringLiteral("清零 已清零");
inline const QString zeroRestored = QStringLiteral("清零 已恢复");
inline const QString sourceTipPrefix = QStringLiteral("恒流值=");
inline const QString sourceTipAtDesign = QStringLiteral("恒流值为");

} // namespace rx::rx40m::text
