#pragma once

#include "settings/TemplatePreview.h"
#include "settings/ToolValues.h"

#include <QDialog>
#include <memory>

class BoundedSpinBox;
class ColorPicker;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTextCharFormat;
class QTextCursor;
class QTextEdit;
class TemplatePathLabel;
class QToolButton;
class RadioGroup;
class SettingsHost;

// The project settings dialog (TfmTool of the first program): created once
// with the main window and reused for every opening. It works on its own
// controls; the project record is filled in on opening and written back only
// by "Применить". Controls carry their established names as object names
// (seCountBil, RxShabl, ...). The rules live in ToolLogic, CountPlanning,
// StyleString and TemplatePreview; this class wires widgets to them.
class ToolDialog : public QDialog, private TemplateLists
{
    Q_OBJECT
public:
    explicit ToolDialog(SettingsHost& host, QWidget* parent = nullptr);
    ~ToolDialog() override;

    // The template the dialog refers to (TemplatePath).
    QString templatePath() const;
    QString templateFolder() const;

    // The controls as values, and "Применить" may be pressed.
    ToolValues values() const;
    bool okEnabled() const;

    // Puts a hint into the hint box (the main window's hint routing).
    void showHint(const QString& text);

    // The formatting target of the main window's style and font commands
    // while the dialog shows: the preview's selection, else the word at the
    // caret, else the insertion point.
    enum class CharStyle { Bold, Italic, Underline };
    QTextCharFormat currTextFormat() const;
    void mergeCurrText(const QTextCharFormat& format);
    void toggleCharStyle(CharStyle style);
    // The template editor those commands act on (RxShabl).
    QTextEdit* templateEditor() const { return m_rxShabl; }

    // The record into the controls (ReadProjectRec).
    void readProjectRec(const ProjectRec& rec);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGeneralPage(QWidget* page);
    void buildFormatPage(QWidget* page);
    void buildFontPage(QWidget* page);
    void connectControls();

    void formShow();
    void updateButton();
    void updateHint();
    void viewFormat();
    void styleClicked(int box, bool checked);
    void fontDefaults();
    void defaultsFromFiles();
    void planCounts(bool maximum);
    void chooseTemplate(QComboBox* list, QComboBox* other);
    void loadProjectTemplate();
    void apply();
    void setWordWrap(bool on);
    void setStyleBoxes(const StyleString::Boxes& boxes);
    void selectFont(const QString& name);

    // TemplateLists
    void showName(const QString& name) override;
    void refill() override;
    // The template's file in full, under its name.
    void showTemplatePath();

    SettingsHost& m_host;
    QString m_templateFolder;
    bool m_filling = false;

    QLabel* m_hintPnl = nullptr;
    QLabel* m_stHint = nullptr;
    QTabWidget* m_pages = nullptr;
    QPushButton* m_sbDefault = nullptr;
    QPushButton* m_btOk = nullptr;
    QPushButton* m_btCancel = nullptr;
    QPushButton* m_help = nullptr;

    BoundedSpinBox* m_countVop = nullptr;
    BoundedSpinBox* m_countBil = nullptr;
    QPushButton* m_btMax = nullptr;
    QPushButton* m_btOptim = nullptr;
    QCheckBox* m_one = nullptr;
    QCheckBox* m_dubl = nullptr;
    QComboBox* m_captName = nullptr;
    QCheckBox* m_shabl = nullptr;
    QComboBox* m_shablName1 = nullptr;
    TemplatePathLabel* m_templatePath = nullptr;

    QTextEdit* m_rxShabl = nullptr;
    QComboBox* m_shablName2 = nullptr;
    QToolButton* m_sbFont = nullptr;
    QToolButton* m_sbSaveShabl = nullptr;
    QToolButton* m_sbSaveAsShabl = nullptr;
    BoundedSpinBox* m_fIndent = nullptr;
    BoundedSpinBox* m_rIndent = nullptr;
    BoundedSpinBox* m_lIndent = nullptr;
    BoundedSpinBox* m_sBefore = nullptr;
    BoundedSpinBox* m_sAfter = nullptr;
    BoundedSpinBox* m_lSpacing = nullptr;
    RadioGroup* m_rTit = nullptr;
    RadioGroup* m_rCapt = nullptr;
    RadioGroup* m_rSign = nullptr;

    QComboBox* m_fontBox = nullptr;
    BoundedSpinBox* m_sizeBox = nullptr;
    QCheckBox* m_col1 = nullptr;
    ColorPicker* m_colorBox = nullptr;
    QCheckBox* m_checkItalic = nullptr;
    QCheckBox* m_checkBold = nullptr;
    QCheckBox* m_checkNone = nullptr;
    QPushButton* m_defaultSet = nullptr;
    RadioGroup* m_perPage = nullptr;
    QCheckBox* m_hide = nullptr;

    std::unique_ptr<TemplatePreview> m_template;
};
