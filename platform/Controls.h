#pragma once

// Toolkit-free control models. A form holds these and handles their events; a thin view draws
// them and feeds the user's input back. They behave like a classic event-driven toolkit:
// - setting a text or a selector position from code runs the change/click handler (only when
//   the value really changes);
// - a key press passes the key filter before it reaches the text; the filter may replace the
//   key or swallow it (key 0);
// - focus gained and lost are Enter and Exit events; a form can ask for the focus back;
// - Button::click() does nothing while the button is disabled.

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace z70 {

class Form;

using Handler = std::function<void()>;

struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Bounds&) const = default;
};

enum class Anchor : unsigned { Left = 1, Top = 2, Right = 4, Bottom = 8 };

// Base of every control: name, enabled, visible, hint, geometry, focus events, and the view's
// change observer.
class Control {
 public:
  explicit Control(std::string name = {}) : name_(std::move(name)) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool visible() const { return visible_; }
  void setVisible(bool on);
  const std::string& hint() const { return hint_; }
  void setHint(std::string h);
  // The busy (hourglass) mouse pointer over this control.
  bool busyCursor() const { return busyCursor_; }
  void setBusyCursor(bool on);

  const Bounds& bounds() const { return bounds_; }
  void setBounds(int left, int top, int width, int height);
  void setBounds(const Bounds& b) { setBounds(b.left, b.top, b.width, b.height); }
  int left() const { return bounds_.left; }
  int top() const { return bounds_.top; }
  int width() const { return bounds_.width; }
  int height() const { return bounds_.height; }
  void setLeft(int v) { setBounds(v, bounds_.top, bounds_.width, bounds_.height); }
  void setTop(int v) { setBounds(bounds_.left, v, bounds_.width, bounds_.height); }
  void setWidth(int v) { setBounds(bounds_.left, bounds_.top, v, bounds_.height); }
  void setHeight(int v) { setBounds(bounds_.left, bounds_.top, bounds_.width, v); }

  // Focus. The owning form tracks which control has it.
  Handler onEnter;
  Handler onExit;
  void setForm(Form* f) { form_ = f; }
  Form* form() const { return form_; }
  bool focused() const;
  // Asks the form for the focus (runs the old control's Exit and this one's Enter).
  void setFocus();

  // Integer tag for the form's own use.
  int tag = 0;

  // The view's observer: called after any property change made by the model.
  void setObserver(Handler h) { observer_ = std::move(h); }
  void notifyChanged() const {
    if (observer_) observer_();
  }

 private:
  std::string name_;
  bool enabled_ = true;
  bool visible_ = true;
  std::string hint_;
  bool busyCursor_ = false;
  Bounds bounds_;
  Form* form_ = nullptr;
  Handler observer_;
};

// A caption-only control: label, group box, panel.
class Label : public Control {
 public:
  using Control::Control;
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  // The field this label names (its buddy).
  Control* focusControl = nullptr;

 private:
  std::string caption_;
};

using GroupBox = Label;
using Panel = Label;

// Single-line edit, optionally masked (a toolkit input mask such as "99:99; ", the view's
// business; the text keeps the separators and blanks for positions not filled).
class Edit : public Control {
 public:
  using Control::Control;

  const std::string& text() const { return text_; }
  // Runs onChange when the text changes.
  void setText(std::string t);
  int selStart() const { return selStart_; }
  int selLength() const { return selLength_; }
  void setSelection(int start, int length);
  std::string selText() const;
  int maxLength = 0;  // 0: unlimited
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool on);
  std::string editMask;

  // Key filter: may replace the key or set it to 0 to swallow it. Keys are characters; Enter is
  // 13, Esc 27, Backspace 8.
  std::function<void(char& key)> onKeyPress;
  Handler onChange;

  // Runs the key filter; returns the key that reaches the text (0 when swallowed).
  char keyPress(char key);
  // The user typing one key: filter, then the edit applies it at the caret (replacing the
  // selection; Backspace deletes), then onChange. Returns the key that was applied.
  char typeKey(char key);
  // Types every character of s, one key at a time.
  void typeText(const std::string& s);
  // The view reports an edit the toolkit made (after asking the key filter).
  void userEdited(std::string text, int selStart, int selLength);

 private:
  std::string text_;
  int selStart_ = 0;
  int selLength_ = 0;
  bool readOnly_ = false;
};

// Drop-down list, editable (DropDown) or not (DropDownList).
class ComboBox : public Control {
 public:
  enum class Style { DropDown, DropDownList };
  using Control::Control;

  Style style = Style::DropDown;
  const std::vector<std::string>& items() const { return items_; }
  void setItems(std::vector<std::string> items);
  void addItem(std::string item);
  // An entry with a second text that the list shows beside it; the entry's text stays item.
  void addItem(std::string item, std::string detail);
  // The second texts, one per entry ("" for none).
  const std::vector<std::string>& details() const { return details_; }
  void clearItems();
  int indexOf(const std::string& s) const;

  int itemIndex() const { return itemIndex_; }
  // Selects an entry (-1: none) and sets the text; runs onChange when it changes.
  void setItemIndex(int i);
  const std::string& text() const { return text_; }
  // Sets the text; the index follows an exactly matching entry (else -1). Runs onChange.
  void setText(std::string t);

  std::function<void(char& key)> onKeyPress;
  Handler onChange;
  Handler onClick;  // a selection from the list by the user
  char keyPress(char key);
  // The user picked entry i from the list.
  void userSelect(int i);
  // The user typed into the editable text.
  void userEdited(std::string text);

 private:
  std::vector<std::string> items_;
  std::vector<std::string> details_;
  int itemIndex_ = -1;
  std::string text_;
};

// A group of option buttons.
class RadioGroup : public Control {
 public:
  using Control::Control;
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  const std::vector<std::string>& items() const { return items_; }
  void setItems(std::vector<std::string> items);
  int itemIndex() const { return itemIndex_; }
  // Runs onClick when the position changes.
  void setItemIndex(int i);
  int columns = 1;
  Handler onClick;

 private:
  std::string caption_;
  std::vector<std::string> items_;
  int itemIndex_ = -1;
};

class CheckBox : public Control {
 public:
  using Control::Control;
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  bool checked() const { return checked_; }
  // Runs onClick when the state changes.
  void setChecked(bool on);
  // The user clicks: toggles (ignored while disabled).
  void click();
  Handler onClick;

 private:
  std::string caption_;
  bool checked_ = false;
};

class Button : public Control {
 public:
  using Control::Control;
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  std::string glyph;  // resource name of the picture, if any
  int modalResult = 0;
  bool isDefault = false;
  bool isCancel = false;
  Handler onClick;
  // Does nothing while disabled.
  void click();

 private:
  std::string caption_;
};

// Main and popup menu items; items may be created and removed at run time.
class MenuItem : public Control {
 public:
  using Control::Control;
  const std::string& caption() const { return caption_; }
  void setCaption(std::string c);
  bool checked() const { return checked_; }
  void setChecked(bool on);
  std::string shortcut;  // "Ctrl+O"
  // The caption is a file's path (a recent project), not a label: it holds no accelerator mark,
  // and the view shows it as the system names the file, every "&" of it literal.
  bool captionIsPath = false;
  bool radioItem = false;
  int groupIndex = 0;
  bool autoCheck = false;
  Handler onClick;
  // Does nothing while disabled; an autoCheck item toggles (a radio item checks itself and
  // unchecks its group) before onClick.
  void click();

  MenuItem* parent() const { return parent_; }
  const std::vector<std::unique_ptr<MenuItem>>& items() const { return items_; }
  MenuItem& add(std::string name, std::string caption);
  MenuItem& insert(size_t index, std::string name, std::string caption);
  void remove(MenuItem* child);
  void clear();
  size_t count() const { return items_.size(); }
  MenuItem* find(const std::string& name);
  // Called when children are added or removed (the view rebuilds).
  void setStructureObserver(Handler h) { structureObserver_ = std::move(h); }

 private:
  void structureChanged();
  std::string caption_;
  bool checked_ = false;
  MenuItem* parent_ = nullptr;
  std::vector<std::unique_ptr<MenuItem>> items_;
  Handler structureObserver_;
};

using Menu = MenuItem;

// Multi-line read-only text.
class Memo : public Control {
 public:
  using Control::Control;
  std::vector<std::string> lines() const { return {lines_.begin(), lines_.end()}; }
  std::size_t lineCount() const { return lines_.size(); }
  // At most this many lines are kept, the oldest go first; 0 keeps every line.
  std::size_t maxLines = 0;
  // At most this many bytes of text are kept, the oldest lines go first (the newest line stays
  // whole); 0: no bound. Lines without end cannot make the text grow for ever.
  std::size_t maxBytes = 0;
  // The bytes of the lines kept.
  std::size_t byteCount() const { return bytes_; }
  void addLine(std::string line);
  void clear();
  void setLines(std::vector<std::string> lines);
  std::string text() const;  // lines joined with "\n"
  // Fired for each line added (a view may append instead of redrawing everything).
  std::function<void(const std::string&)> onLineAdded;

 private:
  // Drops the oldest lines beyond maxLines and maxBytes.
  void trim();

  std::deque<std::string> lines_;
  std::size_t bytes_ = 0;
};

// Report-style list with columns, row images, state images and per-row data.
class ListView : public Control {
 public:
  struct Column {
    std::string caption;
    int width = 50;
    // Sized to its contents, never narrower than width.
    bool fitContents = false;
  };
  struct Item {
    std::string caption;
    std::vector<std::string> subItems;
    int imageIndex = -1;
    int stateIndex = -1;
    std::any data;
    // Shown when the pointer rests on the row.
    std::string hint = {};
    // The row's background as 0xRRGGBB; none: the list's own.
    std::optional<std::uint32_t> background = {};
  };
  // The column the rows are sorted by, shown in the header; -1: none.
  struct SortMark {
    int column = -1;
    bool descending = false;
  };
  using Control::Control;

  std::vector<Column> columns;
  // Replaces the columns (the view redraws its header and rows).
  void setColumns(std::vector<Column> c);
  const std::vector<Item>& items() const { return items_; }
  Item& item(size_t i) { return items_.at(i); }
  size_t addItem(Item item);
  // Replaces every row at once (the view rebuilds once, not once per row).
  void setItems(std::vector<Item> items);
  void insertItem(size_t index, Item item);
  void removeItem(size_t index);
  void clear();
  // Notify the view after changing an item in place (only that row is redrawn).
  void itemChanged(size_t index);
  int selectedIndex() const { return selected_; }
  // Selects a row (-1: none); runs onSelectItem when it changes.
  void setSelectedIndex(int i);
  // More rows may be selected besides the current one (selectedIndex): Ctrl+click adds or takes
  // out one, Shift+click those up to it; a plain click leaves only the current. Rows change
  // structurally: the added ones go.
  bool multiSelect = false;
  // The current row first (when there is one), then the added rows in the order they came.
  std::vector<int> selectedRows() const;
  const std::vector<int>& addedRows() const { return added_; }
  void setAddedRows(std::vector<int> rows);
  // Ctrl+click: adds the row, or takes it out again; the current row stays as it is.
  void toggleRow(int row);
  // Shift+click: adds every row from the current one to this one.
  void extendTo(int row);
  Handler onSelectItem;
  Handler onClick;
  Handler onDblClick;
  // A column's header was clicked; the form decides whether and how the rows are sorted.
  std::function<void(int column)> onColumnClick;
  void columnClick(int column) {
    if (onColumnClick) onColumnClick(column);
  }
  const SortMark& sortMark() const { return sortMark_; }
  // Shows which column the rows are sorted by (the form has put them in that order).
  void setSortMark(SortMark mark);
  // A mouse button pressed over the list: the row under the pointer, or -1 over empty space.
  // The form decides the selection; the toolkit does not change it for a press.
  std::function<void(int row)> onMouseDown;
  void mouseDown(int row) {
    if (onMouseDown) onMouseDown(row);
  }
  MenuItem* popupMenu = nullptr;
  // Rows changed structurally (the view rebuilds).
  void setRowsObserver(Handler h) { rowsObserver_ = std::move(h); }
  // One row changed in place; without it the view rebuilds every row.
  void setItemObserver(std::function<void(size_t)> h) { itemObserver_ = std::move(h); }

 private:
  void rowsChanged();
  std::vector<Item> items_;
  int selected_ = -1;
  std::vector<int> added_;  // selected besides selected_, in the order they came
  SortMark sortMark_;
  Handler rowsObserver_;
  std::function<void(size_t)> itemObserver_;
};

// A tree with text nodes (kept sorted when `sorted`), node and state images, per-node data.
class TreeView : public Control {
 public:
  struct Node {
    std::string text;
    int imageIndex = -1;
    int stateIndex = -1;
    std::any data;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;
  };
  using Control::Control;

  bool sorted = true;
  const std::vector<std::unique_ptr<Node>>& roots() const { return roots_; }
  Node* addNode(Node* parent, std::string text);
  void removeNode(Node* node);
  // Moves a node with its whole subtree under another parent (nullptr: a root); the nodes stay
  // the same objects. A new parent from inside the node's own subtree first takes the node's
  // place, so the tree never loops.
  void moveNode(Node* node, Node* newParent);
  void clear();
  void setText(Node* node, std::string text);  // re-sorts its siblings
  void nodeChanged(Node* node);
  Node* selected() const { return selected_; }
  void setSelected(Node* node);  // runs onChange when it changes
  size_t count() const;
  Handler onChange;
  void setStructureObserver(Handler h) { structureObserver_ = std::move(h); }

 private:
  void sortSiblings(Node* parent);
  std::vector<std::unique_ptr<Node>>& siblings(Node* parent);
  void structureChanged();
  std::vector<std::unique_ptr<Node>> roots_;
  Node* selected_ = nullptr;
  Handler structureObserver_;
};

class StatusBar : public Control {
 public:
  struct Panel {
    std::string text;
    int width = 50;
    // Drawn by the owner (e.g. a coloured status panel); the view asks panelColour.
    bool ownerDraw = false;
  };
  using Control::Control;
  std::vector<Panel> panels;
  void setPanelText(size_t i, std::string text);
  const std::string& panelText(size_t i) const { return panels.at(i).text; }
  // Background of an owner-drawn panel: "" for the default, else a name like "red".
  std::function<std::string(size_t)> panelColour;
  // Font colour of a panel, owner-drawn or not: "" for the default.
  std::function<std::string(size_t)> panelFontColour;
};

// A progress bar: position of maximum, with a text drawn on it. A maximum of 0 shows only
// that work goes on.
class ProgressBar : public Control {
 public:
  using Control::Control;
  int position() const { return position_; }
  int maximum() const { return maximum_; }
  const std::string& text() const { return text_; }
  // A position outside 0..maximum is held at the nearer end.
  void setProgress(int position, int maximum, std::string text);

 private:
  int position_ = 0;
  int maximum_ = 0;
  std::string text_;
};

class Splitter : public Control {
 public:
  using Control::Control;
  int position() const { return position_; }
  void setPosition(int p);
  int minSize = 30;
  Handler onMoved;
  // The user dragged it.
  void userMoved(int p);

 private:
  int position_ = 0;
};

// A repeating timer. The view (or a test) calls fire() each interval while enabled.
class Timer : public Control {
 public:
  using Control::Control;
  int interval() const { return interval_; }
  void setInterval(int ms);
  bool enabled() const { return Control::enabled(); }
  Handler onTimer;
  void fire() {
    if (enabled() && onTimer) onTimer();
  }

 private:
  int interval_ = 1000;
};

// Image strip (the view loads the pictures by resource name).
struct ImageList {
  std::vector<std::string> resources;
  int width = 16;
  int height = 16;
};

}  // namespace z70
