/*
 * Holds the QString constants of the RX-40M window, grouped into refusals, status texts and state
 * captions, on top of those taken from rx::boardwindow::text.
 */
#pragma once

#include "boardwindow/boardtexts.h"

#include <QString>

// What the RX-40M board window says to the operator.
namespace rx::rx40m::text {

// The texts both board windows share.
using namespace rx::boardwindow::text;

// When building finishes, the window also uses the part after the last '/' as a separate text.
inline const QString windowCaption = QStringLiteral("RX-40M智能压力变送器板卡校准软件/V1.00");

// Refusals and failures.
inline const QString needReadAll = QStringLiteral("请先全部读取变送器数据，然后再执行此功能");
// Shown when read all gets Err or nothing for the product-type item.
inline const QString readFailed = QStringLiteral("读取失败！！");
inline const QString outOfRange = QStringLiteral("当前输入超过数据范围，请重新输入!!");
inline const QString notPressureMode = QStringLiteral("当前不是压力值，无法采集,请切换到压力值模式");
// Shown by zero clear when the calibration-zero item is empty.
inline const QString zeroClearNeedsRead = QStringLiteral("请先全读数据吧。");
// Shown when the six ammeter readings fail the stability rule.
inline const QString ammeterUnstable = QStringLiteral("电流表未稳定，请稍后执行此功能！！");
// Shown when the ammeter current lies outside 3 to 6.
inline const QString notInZeroClearRange = QStringLiteral("输出不在清零范围，无法执行此操作");
inline const QString fitImpossible = QStringLiteral("采集值不足以拟合（有相同的采集值），校准系数没有更新。");
inline const QString spreadImpossible = QStringLiteral("校准零点或校准满度不是数字，无法均分校准点。");

// Status texts.
inline const QString applying = QStringLiteral("正在应用数据...");
// Status after apply settings wrote the three setting words and saved.
inline const QString applied = QStringLiteral("写入且已经保存");
// Status after write all saved and left the board.
inline const QString writeAllDone = QStringLiteral("所有数据写入结束，且已经掉电保存。");
inline const QString pressureMode = QStringLiteral("读取压力ADC值...");
inline const QString bridgeMode = QStringLiteral("读取电桥ADC值...");
inline const QString commonModeVoltage = QStringLiteral("板卡共模电压为:");
inline const QString sourceOk = QStringLiteral("恒流源设置正常,可以调试。");
inline const QString sourceTooSmall = QStringLiteral("异常，恒流源设置偏小，请增大恒流源值。");
inline const QString sourceTooLarge = QStringLiteral("异常，恒流源设置偏大，请减小恒流源值。");

// Captions that show state.
inline const QString zeroCleared = QStringLiteral("清零 已清零");
inline const QString zeroRestored = QStringLiteral("清零 已恢复");
// Followed by the current with two decimals and "mA" in the source list's tool tip.
inline const QString sourceTipPrefix = QStringLiteral("恒流值=");
// The tool tip that load sets before any current is computed.
inline const QString sourceTipAtDesign = QStringLiteral("恒流值为");

} // namespace rx::rx40m::text
