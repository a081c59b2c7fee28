#pragma once

#include "chip/owiaccess.h"
#include "coefficients/operations/computeandwrite.h"
#include "coefficients/vexa001library.h"
#include "records/calibrationrecord.h"

#include <QObject>

#include <memory>
#include <optional>

namespace rx::chip::ui {
class ChipPage;
}
namespace rx::records {
class RecordRepository;
class RecordStore;
} // namespace rx::records
namespace rx::shell {
class frmTest;
}
namespace rx::workflow {
class WorkflowController;
}

namespace rx::coefficients::ui {

// Step 8's computation and the other coefficient writers on the main window
// ("计算写入", "测试算法", range migration, "工厂写入"), the record buttons
// ("读取备份", "备份数据", the hidden "数据库保存") and the record database's
// part of the start-up: open it, load the saved setup, hand 输出类型 to the
// start-up re-selection. Lives beside the window (not as its child), goes
// before it, and is constructed before its start-up, after the chip page and
// the workflow controller it works through.
class CoefficientController : public QObject {
    Q_OBJECT
public:
    // Keeps the records in the database of the program folder.
    CoefficientController(shell::frmTest &window, chip::ui::ChipPage &chipPage, workflow::WorkflowController &workflow);
    // Keeps them in `records` instead (tests); the start-up then opens nothing.
    CoefficientController(shell::frmTest &window, chip::ui::ChipPage &chipPage, workflow::WorkflowController &workflow,
                          records::RecordRepository &records);
    ~CoefficientController() override;

    void Command_XUJS_Click();
    void Command_test_Click();
    void Command_scale_read_Click();
    void Command_scal_en_Click();
    void Command_fac_Click();
    void Command_fc_init_Click();
    void Command_bf_rd_Click();
    void Command_jmbf_Click();
    void Command_shuju_save_Click();

    // The step controls as a record (no ID, 输出类型 or EEPROM).
    records::CalibrationRecord setupRecord() const;
    // The target whose step-2 button is green.
    std::optional<records::OutputType> activeOutput() const;
    // Null until the start-up opened the database.
    records::RecordRepository *records() const { return records_; }
    // What the last compute-and-write computed; null before the first.
    const ComputeAndWrite *lastComputation() const { return computeAndWrite_.get(); }

private:
    void registerStartUp();
    void wire();
    bool openRecordStore();
    void loadSettingsRecord();
    std::optional<int> savedOutputType() const;
    void applyFactorySettings();
    void setFactoryClamps();

    shell::frmTest &window_;
    chip::ui::ChipPage &chipPage_;
    workflow::WorkflowController &workflow_;
    chip::OwiAccess owi_;
    // One library for the life of the program: loaded at its first call.
    Vexa001Library library_;
    std::unique_ptr<records::RecordStore> store_;
    records::RecordRepository *records_ = nullptr;
    // Made at the first click, once the start-up has opened the records;
    // keeps its results between runs.
    std::unique_ptr<ComputeAndWrite> computeAndWrite_;
};

} // namespace rx::coefficients::ui
