#pragma once

#include <QDialog>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

enum class PrintRange { AllPages, PageNums, Selection };

// What the print settings dialog shows and gives back.
struct PrintPageValues
{
    int LeftMargin = 10;
    int RightMargin = 10;
    int TopMargin = 10;
    int BottomMargin = 10;
    int FromPage = 0;
    int ToPage = 0;
    int Copies = 1;
    int Columns = 1;
    bool Numering = false;
    bool Orient = false;
    PrintRange Range = PrintRange::PageNums;
    bool CutLines = false;
    bool PrintNow = false; // the window was closed with "Печать"
};

// "НАСТРОЙКА ПЕЧАТИ": margins, orientation, what to print, sheet numbers,
// copies, logical pages a sheet and cut lines; "Печать" and "Просмотр" close
// with OK, "Отмена" with Cancel; "Свойства принтера" opens the printer's
// own dialog and leaves this one open.
class PrintPageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PrintPageDialog(QWidget* parent = nullptr);

    void load(const PrintPageValues& values);
    // The controls' values; PrintNow as the last button pressed left it.
    PrintPageValues values() const;
    // What "Свойства принтера" opens.
    void setPrinterDialog(std::function<void()> dialog) { m_printerDialog = std::move(dialog); }

    QSpinBox* fromBox() const { return m_from; }
    QCheckBox* cutLinesBox() const { return m_cutLines; }
    QButtonGroup* orientGroup() const { return m_orient; }
    QButtonGroup* rangeGroup() const { return m_range; }
    QButtonGroup* columnsGroup() const { return m_columns; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* previewButton() const { return m_preview; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* printerButton() const { return m_printer; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* m_margins[4] = {};
    QSpinBox* m_from = nullptr;
    QSpinBox* m_to = nullptr;
    QSpinBox* m_copies = nullptr;
    QCheckBox* m_numbering = nullptr;
    QCheckBox* m_cutLines = nullptr;
    QButtonGroup* m_orient = nullptr;
    QButtonGroup* m_range = nullptr;
    QButtonGroup* m_columns = nullptr;
    QRadioButton* m_pagesItem = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_printer = nullptr;
    bool m_printNow = false;
    std::function<void()> m_printerDialog;
};
