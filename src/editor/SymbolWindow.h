#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

// The symbol table (TfmSymbol): a small window, not modal, created once and
// shown again on each use. It lists the 159 characters of the chosen font and
// character set; "Вставить" asks for the selected one at the editor's caret,
// "Отмена" undoes the editor's last steps once something was inserted.
class SymbolWindow : public QWidget
{
    Q_OBJECT
public:
    explicit SymbolWindow(QWidget* parent = nullptr);

    QString fontName() const;
    int charset() const;
    int symbolSize() const;
    // The selected character's code, -1 when none is selected.
    int selectedCode() const;
    bool inserted() const { return m_inserted; }

    // Fills the list with the font's characters (CaseFont).
    void caseFont(const QString& fontName);
    // The controls, for the keyboard and for tests.
    QComboBox* fontNameBox() const { return m_fontNameBox; }
    QSpinBox* sizeBox() const { return m_sizeSymbol; }
    QSpinBox* charsetBox() const { return m_charset; }
    QListWidget* list() const { return m_list; }
    QLabel* preview() const { return m_preview; }
    QPushButton* insertButton() const { return m_insertBtn; }
    QPushButton* cancelButton() const { return m_cancelBtn; }
    QPushButton* closeButton() const { return m_closeBtn; }

signals:
    void insertRequested(int code, const QString& fontName, int charset, int size);
    // One step of the editor is to be undone.
    void undoRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void applyListFont();
    void relabel();
    void showPreview();
    void setButtonsEnabled(bool enabled);

    QComboBox* m_fontNameBox;
    QSpinBox* m_sizeSymbol;
    QSpinBox* m_charset;
    QListWidget* m_list;
    QLabel* m_preview;
    QPushButton* m_insertBtn;
    QPushButton* m_cancelBtn;
    QPushButton* m_closeBtn;
    bool m_inserted = false;
};
