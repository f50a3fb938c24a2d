#pragma once

#include "editor/EditorState.h"

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextFrame>
#include <QToolBar>
#include <functional>
#include <optional>

class ColorPicker;
class Prompts;
class QActionGroup;
class QComboBox;
class QMenu;
class QSpinBox;
class QToolButton;
class QuestionEdit;
class SpellEditorHook;
class SymbolWindow;
class ToolDialog;

// The question editor's toolbar (FileBar2) with its commands: the formatting
// commands, the inserts and small tools, numbering and the page marker, and
// the editor's context menu (RedMenu). The editor's own signals drive the
// check marks and boxes (selectionChange); every character change goes
// through the one formatting target (CurrText), the settings dialog's
// template editor's while that dialog is on screen.
class EditorToolBar : public QToolBar
{
    Q_OBJECT
public:
    // The actions are made children of `owner` (the main window), so their
    // shortcuts and status hints work there.
    EditorToolBar(QuestionEdit* editor, Prompts& prompts, QWidget* owner);
    ~EditorToolBar() override;

    QuestionEdit* editor() const { return m_editor; }

    // Every command of the toolbar, with its established name as object name.
    QList<QAction*> commands() const;
    QAction* command(const QString& name) const;
    // The toolbar's button of a command, null for commands it has none for.
    QToolButton* buttonFor(QAction* action) const;

    // The context menu of the editor: the edit commands given (copy, cut,
    // delete, paste, select all, undo), then bold, italic, underline and the
    // page marker. Shown over the settings dialog's template editor too.
    void setEditActions(const QList<QAction*>& edits);
    QMenu* contextMenu() const { return m_redMenu; }

    // While it is on screen the style and font commands act on its template.
    // Its template editor is spell-checked as the main editor is.
    void setSettingsDialog(ToolDialog* dialog);
    // Whether the project hides its page marker (white).
    void setHidePageMark(std::function<bool()> hidden) { m_hidePageMark = std::move(hidden); }
    // The editor's file is open only for reading: every command that would
    // change its text is disabled and, called all the same, does nothing.
    void setTextReadOnly(bool readOnly);
    bool textReadOnly() const { return m_textReadOnly; }
    // A compile run is on: the colour boxes are left as they are.
    void setCompiling(std::function<bool()> compiling) { m_compiling = std::move(compiling); }
    // The font dialog; tests hand in a stand-in. Empty result: cancelled.
    using FontChooser = std::function<std::optional<QFont>(const QFont& initial, QWidget* parent)>;
    void setFontChooser(FontChooser chooser) { m_fontChooser = std::move(chooser); }

    SymbolWindow* symbolWindow() const { return m_symbolWindow; }
    // "Проверка орфографии" and the spelling of the main editor.
    QAction* spellCheckCommand() const { return m_spellCheck; }
    SpellEditorHook* spelling() const { return m_spelling; }
    int startLine() const { return m_startLine; }
    // Numbering is on for the document the editor holds now.
    bool numberingOn() const;
    bool updating() const { return m_updating; }

    // The synchronisation after a selection change (RxRedSelectionChange).
    void selectionChange();
    // The toolbar's controls (FontSize, FontName, FontColor, BackColor).
    QSpinBox* fontSizeBox() const { return m_fontSize; }
    QComboBox* fontNameBox() const { return m_fontName; }
    ColorPicker* fontColorBox() const { return m_fontColor; }
    ColorPicker* backColorBox() const { return m_backColor; }

    // The commands, callable as the buttons call them.
    void alignExecute(int code);
    void styleExecute(QAction* action, int bit);
    void indexExecute(QAction* action, bool superscript);
    void fontExecute();
    void insertImageExecute();
    void autoNumerExecute();
    void insertLabelExecute();
    void calculatorExecute();
    // A character of the symbol table goes in at the caret.
    void insertSymbol(int code, const QString& fontName, int charset, int size);

signals:
    // "Строка: ..." for the caret panel.
    void caretPositionChanged(const QString& text);

private:
    QAction* makeAction(const char* name, const QString& category, const QString& caption,
                        const QString& hint, const QString& glyph);
    void buildActions();
    void buildControls();
    void mergeCurrText(const QTextCharFormat& change);
    bool templateRouted() const;
    // Whether a command may change the text it acts on now; when not, the
    // check marks are put back to what the text has.
    bool mayEdit();
    void refreshEditable();
    void showState(const EditorState& state);
    void showNumbering(bool on);

    QuestionEdit* m_editor;
    Prompts& m_prompts;
    QWidget* m_owner;
    ToolDialog* m_toolDialog = nullptr;
    std::function<bool()> m_hidePageMark;
    std::function<bool()> m_compiling;
    FontChooser m_fontChooser;
    QString m_pageMarkLine;
    bool m_updating = false;
    bool m_textReadOnly = false;
    int m_startLine = 0;
    QPointer<QTextFrame> m_numberedFrame;
    QString m_calculatorProgram;

    QSpinBox* m_fontSize = nullptr;
    QComboBox* m_fontName = nullptr;
    ColorPicker* m_fontColor = nullptr;
    ColorPicker* m_backColor = nullptr;

    QAction* m_left = nullptr;
    QAction* m_centre = nullptr;
    QAction* m_richt = nullptr;
    QAction* m_bold = nullptr;
    QAction* m_italic = nullptr;
    QAction* m_underline = nullptr;
    QAction* m_topIndex = nullptr;
    QAction* m_bottonIndex = nullptr;
    QAction* m_font = nullptr;
    QAction* m_insertSymbol = nullptr;
    QAction* m_insertImage = nullptr;
    QAction* m_calculator = nullptr;
    QAction* m_langKey = nullptr;
    QAction* m_autoNumer = nullptr;
    QAction* m_insertLabel = nullptr;
    QAction* m_insertLabelItem = nullptr;
    QAction* m_spellCheck = nullptr;
    SpellEditorHook* m_spelling = nullptr;
    QActionGroup* m_alignGroup = nullptr;
    QActionGroup* m_indexGroup = nullptr;
    QList<QAction*> m_commands;
    QHash<QAction*, QToolButton*> m_buttons;
    QMenu* m_redMenu = nullptr;
    SymbolWindow* m_symbolWindow = nullptr;
};
