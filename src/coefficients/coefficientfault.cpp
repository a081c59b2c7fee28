/*
 * Maps each CoefficientFault to the fixed text shown to the operator in a message box. The switch
 * has one case per enumerator and no default, and the empty string stands for "nothing to report".
 * Callers such as AlgorithmTestRun pass the text of the fault they stored straight to the prompt.
 */
#include "coefficients/coefficientfault.h"

namespace rx::coefficients {

QString faultMessage(CoefficientFault fault)
{
    // Every enumerator returns from inside the switch, so a new fault value added without its own
    // case falls through to the empty return below.
    switch (fault) {
    case CoefficientFault::None: return {};
    case CoefficientFault::NoModeSelected: return QStringLiteral("没有选择校准模式，请重新选择校准模式");
    case CoefficientFault::NoReadings: return QStringLiteral("没有采集值。");
    case CoefficientFault::PointCount: return QStringLiteral("压力点数或温度点数设置错误。");
    case CoefficientFault::GainSetting: return QStringLiteral("压力增益设置不合理，太小或者太大，请重新设定");
    case CoefficientFault::ReadingOutOfRange: return QStringLiteral("采集值超出ADC范围，请重新采集。");
    case CoefficientFault::NoDacCalibration:
        return QStringLiteral("没有做DAC校准，所以本计算不能进行下去，请返回去做DAC校准");
    case CoefficientFault::LibraryMissing: return QStringLiteral("找不到计算库vexa001，无法继续校准。");
    case CoefficientFault::LibraryFailed: return QStringLiteral("系数计算失败，无法继续校准。");
    case CoefficientFault::GainResult: return QStringLiteral("P_PGA放大倍数设置太小或者输入信号为反方向,请重新设置！");
    case CoefficientFault::OffsetOverflow: return QStringLiteral("偏移值计算溢出，请重新设置放大倍数。");
    case CoefficientFault::CT1Overflow: return QStringLiteral("CT1计算溢出,错误，无法继续校准。");
    case CoefficientFault::CT2Overflow: return QStringLiteral("CT2计算溢出,错误，无法继续校准。");
    case CoefficientFault::STC1Overflow: return QStringLiteral("STC1计算溢出,错误，无法继续校准。");
    case CoefficientFault::STC2Overflow: return QStringLiteral("STC2计算溢出,错误，无法继续校准。");
    case CoefficientFault::KSOverflow:
    case CoefficientFault::Coefficient9Overflow: // the program shows the KS text for both
        return QStringLiteral("KS计算溢出,错误，无法继续校准。");
    case CoefficientFault::AlgorithmTestFailed: return QStringLiteral("测试算法无法计算系数，请检查采集值。");
    case CoefficientFault::ScalingInvalid:
        return QStringLiteral("数据S计算异常，可能是输入的数据不符合规范。导致计算出错");
    case CoefficientFault::MissingRangeHigh: return QStringLiteral("没有设置新的量程高");
    case CoefficientFault::MissingRangeLow: return QStringLiteral("没有设置新的量程低");
    }
    // Reached only for a value outside the enumerators, such as static_cast<CoefficientFault>(99);
    // the caller then gets empty text, the same as for None.
    return {};
}

} // namespace rx::coefficients
