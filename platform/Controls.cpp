#include "platform/Controls.h"

#include <algorithm>

#include "platform/Form.h"

namespace z70 {

// ---- Control
void Control::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  notifyChanged();
}
void Control::setVisible(bool on) {
  if (visible_ == on) return;
  visible_ = on;
  notifyChanged();
}
void Control::setHint(std::string h) {
  hint_ = std::move(h);
  notifyChanged();
}
void Control::setBusyCursor(bool on) {
  if (busyCursor_ == on) return;
  busyCursor_ = on;
  notifyChanged();
}
void Control::setBounds(int left, int top, int width, int height) {
  Bounds b{left, top, width, height};
  if (b == bounds_) return;
  bounds_ = b;
  notifyChanged();
}
bool Control::focused() const {
  return form_ && form_->activeControl() == this;
}
void Control::setFocus() {
  if (form_) form_->focusControl(this);
}

// ---- Label
void Label::setCaption(std::string c) {
  caption_ = std::move(c);
  notifyChanged();
}

// ---- Edit
void Edit::setText(std::string t) {
  if (t == text_) return;
  text_ = std::move(t);
  selStart_ = std::min<int>(selStart_, static_cast<int>(text_.size()));
  selLength_ = 0;
  notifyChanged();
  if (onChange) onChange();
}

void Edit::setSelection(int start, int length) {
  int n = static_cast<int>(text_.size());
  selStart_ = std::clamp(start, 0, n);
  selLength_ = std::clamp(length, 0, n - selStart_);
  notifyChanged();
}

std::string Edit::selText() const {
  return text_.substr(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_));
}

void Edit::setReadOnly(bool on) {
  readOnly_ = on;
  notifyChanged();
}

char Edit::keyPress(char key) {
  if (onKeyPress) onKeyPress(key);
  return key;
}

char Edit::typeKey(char key) {
  if (!enabled()) return 0;
  key = keyPress(key);
  if (key == 0 || readOnly_) return key;
  std::string t = text_;
  size_t start = static_cast<size_t>(selStart_);
  size_t len = static_cast<size_t>(selLength_);
  int caret = selStart_;
  if (key == 8) {
    if (len > 0) {
      t.erase(start, len);
    } else if (start > 0) {
      t.erase(start - 1, 1);
      caret--;
    } else {
      return key;
    }
  } else if (static_cast<unsigned char>(key) >= 0x20) {
    if (maxLength > 0 && static_cast<int>(t.size() - len) >= maxLength) return key;
    t.replace(start, len, 1, key);
    caret++;
  } else {
    return key;  // Enter, Esc and other control keys do not edit the text
  }
  userEdited(std::move(t), caret, 0);
  return key;
}

void Edit::typeText(const std::string& s) {
  for (char c : s) typeKey(c);
}

void Edit::userEdited(std::string text, int selStart, int selLength) {
  bool changed = text != text_;
  text_ = std::move(text);
  int n = static_cast<int>(text_.size());
  selStart_ = std::clamp(selStart, 0, n);
  selLength_ = std::clamp(selLength, 0, n - selStart_);
  notifyChanged();
  if (changed && onChange) onChange();
}

// ---- ComboBox
void ComboBox::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  details_.assign(items_.size(), std::string());
  if (itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = -1;
  notifyChanged();
}
void ComboBox::addItem(std::string item) {
  addItem(std::move(item), std::string());
}
void ComboBox::addItem(std::string item, std::string detail) {
  items_.push_back(std::move(item));
  details_.push_back(std::move(detail));
  notifyChanged();
}
void ComboBox::clearItems() {
  items_.clear();
  details_.clear();
  itemIndex_ = -1;
  notifyChanged();
}
int ComboBox::indexOf(const std::string& s) const {
  auto it = std::find(items_.begin(), items_.end(), s);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}
void ComboBox::setItemIndex(int i) {
  if (i < -1 || i >= static_cast<int>(items_.size())) i = -1;
  std::string t = i >= 0 ? items_[static_cast<size_t>(i)] : std::string();
  if (i == itemIndex_ && t == text_) return;
  itemIndex_ = i;
  text_ = std::move(t);
  notifyChanged();
  if (onChange) onChange();
}
void ComboBox::setText(std::string t) {
  int i = indexOf(t);
  if (t == text_ && i == itemIndex_) return;
  text_ = std::move(t);
  itemIndex_ = i;
  notifyChanged();
  if (onChange) onChange();
}
char ComboBox::keyPress(char key) {
  if (onKeyPress) onKeyPress(key);
  return key;
}
void ComboBox::userSelect(int i) {
  if (!enabled()) return;
  setItemIndex(i);
  if (onClick) onClick();
}
void ComboBox::userEdited(std::string text) {
  if (!enabled()) return;
  setText(std::move(text));
}

// ---- RadioGroup
void RadioGroup::setCaption(std::string c) {
  caption_ = std::move(c);
  notifyChanged();
}
void RadioGroup::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  if (itemIndex_ >= static_cast<int>(items_.size())) itemIndex_ = -1;
  notifyChanged();
}
void RadioGroup::setItemIndex(int i) {
  if (i < -1 || i >= static_cast<int>(items_.size())) i = -1;
  if (i == itemIndex_) return;
  itemIndex_ = i;
  notifyChanged();
  if (onClick) onClick();
}

// ---- CheckBox
void CheckBox::setCaption(std::string c) {
  caption_ = std::move(c);
  notifyChanged();
}
void CheckBox::setChecked(bool on) {
  if (on == checked_) return;
  checked_ = on;
  notifyChanged();
  if (onClick) onClick();
}
void CheckBox::click() {
  if (!enabled()) return;
  setChecked(!checked_);
}

// ---- Button
void Button::setCaption(std::string c) {
  caption_ = std::move(c);
  notifyChanged();
}
void Button::click() {
  if (!enabled() || !visible()) return;
  if (onClick) onClick();
  if (modalResult != 0 && form()) form()->endModal(modalResult);
}

// ---- MenuItem
void MenuItem::setCaption(std::string c) {
  caption_ = std::move(c);
  notifyChanged();
}
void MenuItem::setChecked(bool on) {
  if (on && radioItem && parent_) {
    for (auto& sib : parent_->items_)
      if (sib.get() != this && sib->radioItem && sib->groupIndex == groupIndex && sib->checked_) {
        sib->checked_ = false;
        sib->notifyChanged();
      }
  }
  if (checked_ == on) return;
  checked_ = on;
  notifyChanged();
}
void MenuItem::click() {
  if (!enabled() || !visible()) return;
  if (autoCheck) setChecked(radioItem ? true : !checked_);
  if (onClick) onClick();
}
MenuItem& MenuItem::add(std::string name, std::string caption) {
  return insert(items_.size(), std::move(name), std::move(caption));
}
MenuItem& MenuItem::insert(size_t index, std::string name, std::string caption) {
  auto item = std::make_unique<MenuItem>(std::move(name));
  item->caption_ = std::move(caption);
  item->parent_ = this;
  item->setForm(form());
  index = std::min(index, items_.size());
  MenuItem& ref = *item;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
  structureChanged();
  return ref;
}
void MenuItem::remove(MenuItem* child) {
  auto it = std::find_if(items_.begin(), items_.end(),
                         [child](const auto& p) { return p.get() == child; });
  if (it == items_.end()) return;
  items_.erase(it);
  structureChanged();
}
void MenuItem::clear() {
  items_.clear();
  structureChanged();
}
MenuItem* MenuItem::find(const std::string& n) {
  if (name() == n) return this;
  for (auto& c : items_)
    if (auto* f = c->find(n)) return f;
  return nullptr;
}
void MenuItem::structureChanged() {
  for (MenuItem* m = this; m; m = m->parent_)
    if (m->structureObserver_) {
      m->structureObserver_();
      return;
    }
}

// ---- Memo
void Memo::trim() {
  while (!lines_.empty() && ((maxLines != 0 && lines_.size() > maxLines) ||
                             (maxBytes != 0 && bytes_ > maxBytes && lines_.size() > 1))) {
    bytes_ -= lines_.front().size();
    lines_.pop_front();
  }
}
void Memo::addLine(std::string line) {
  bytes_ += line.size();
  lines_.push_back(std::move(line));
  trim();
  if (onLineAdded)
    onLineAdded(lines_.back());
  else
    notifyChanged();
}
void Memo::clear() {
  lines_.clear();
  bytes_ = 0;
  notifyChanged();
}
void Memo::setLines(std::vector<std::string> lines) {
  lines_.assign(std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
  bytes_ = 0;
  for (const auto& l : lines_) bytes_ += l.size();
  trim();
  notifyChanged();
}
std::string Memo::text() const {
  std::string s;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i) s += '\n';
    s += lines_[i];
  }
  return s;
}

// ---- ListView
size_t ListView::addItem(Item item) {
  items_.push_back(std::move(item));
  rowsChanged();
  return items_.size() - 1;
}
void ListView::setItems(std::vector<Item> items) {
  const bool hadSel = selected_ >= 0;
  items_ = std::move(items);
  added_.clear();
  selected_ = -1;
  rowsChanged();
  if (hadSel && onSelectItem) onSelectItem();
}
void ListView::insertItem(size_t index, Item item) {
  index = std::min(index, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
  added_.clear();
  if (selected_ >= static_cast<int>(index)) selected_++;
  rowsChanged();
}
void ListView::removeItem(size_t index) {
  if (index >= items_.size()) return;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  added_.clear();
  if (selected_ == static_cast<int>(index)) {
    selected_ = -1;
    rowsChanged();
    if (onSelectItem) onSelectItem();
    return;
  }
  if (selected_ > static_cast<int>(index)) selected_--;
  rowsChanged();
}
void ListView::clear() {
  bool hadSel = selected_ >= 0;
  items_.clear();
  added_.clear();
  selected_ = -1;
  rowsChanged();
  if (hadSel && onSelectItem) onSelectItem();
}
void ListView::itemChanged(size_t index) {
  if (itemObserver_ && index < items_.size())
    itemObserver_(index);
  else
    rowsChanged();
}
void ListView::setColumns(std::vector<Column> c) {
  columns = std::move(c);
  rowsChanged();
}
void ListView::setSortMark(SortMark mark) {
  sortMark_ = mark;
  notifyChanged();
}
void ListView::setSelectedIndex(int i) {
  if (i < -1 || i >= static_cast<int>(items_.size())) i = -1;
  if (i == selected_) return;
  selected_ = i;
  std::erase(added_, i);
  notifyChanged();
  if (onSelectItem) onSelectItem();
}
std::vector<int> ListView::selectedRows() const {
  std::vector<int> rows;
  if (selected_ >= 0) rows.push_back(selected_);
  rows.insert(rows.end(), added_.begin(), added_.end());
  return rows;
}
void ListView::setAddedRows(std::vector<int> rows) {
  std::vector<int> kept;
  for (int r : rows)
    if (multiSelect && r >= 0 && r < static_cast<int>(items_.size()) && r != selected_ &&
        std::find(kept.begin(), kept.end(), r) == kept.end())
      kept.push_back(r);
  if (kept == added_) return;
  added_ = std::move(kept);
  notifyChanged();
}
void ListView::toggleRow(int row) {
  if (row < 0 || row >= static_cast<int>(items_.size()) || row == selected_) return;
  std::vector<int> rows = added_;
  if (std::find(rows.begin(), rows.end(), row) != rows.end())
    std::erase(rows, row);
  else
    rows.push_back(row);
  setAddedRows(std::move(rows));
}
void ListView::extendTo(int row) {
  if (row < 0 || row >= static_cast<int>(items_.size())) return;
  std::vector<int> rows = added_;
  const int from = selected_ >= 0 ? selected_ : row;
  const int step = row >= from ? 1 : -1;
  for (int r = from; r != row + step; r += step) rows.push_back(r);
  setAddedRows(std::move(rows));
}
void ListView::rowsChanged() {
  if (rowsObserver_)
    rowsObserver_();
  else
    notifyChanged();
}

// ---- TreeView
std::vector<std::unique_ptr<TreeView::Node>>& TreeView::siblings(Node* parent) {
  return parent ? parent->children : roots_;
}
void TreeView::sortSiblings(Node* parent) {
  if (!sorted) return;
  auto& s = siblings(parent);
  std::stable_sort(s.begin(), s.end(),
                   [](const auto& a, const auto& b) { return a->text < b->text; });
}
TreeView::Node* TreeView::addNode(Node* parent, std::string text) {
  auto n = std::make_unique<Node>();
  n->text = std::move(text);
  n->parent = parent;
  Node* raw = n.get();
  siblings(parent).push_back(std::move(n));
  sortSiblings(parent);
  structureChanged();
  return raw;
}
void TreeView::removeNode(Node* node) {
  if (!node) return;
  bool selGone = false;
  for (Node* s = selected_; s; s = s->parent)
    if (s == node) selGone = true;
  auto& s = siblings(node->parent);
  auto it = std::find_if(s.begin(), s.end(), [node](const auto& p) { return p.get() == node; });
  if (it == s.end()) return;
  if (selGone) selected_ = nullptr;
  s.erase(it);
  structureChanged();
  if (selGone && onChange) onChange();
}
void TreeView::moveNode(Node* node, Node* newParent) {
  if (!node || node == newParent || node->parent == newParent) return;
  for (Node* p = newParent; p; p = p->parent) {
    if (p == node) {
      moveNode(newParent, node->parent);
      break;
    }
  }
  auto& from = siblings(node->parent);
  auto it =
      std::find_if(from.begin(), from.end(), [node](const auto& p) { return p.get() == node; });
  if (it == from.end()) return;
  std::unique_ptr<Node> owned = std::move(*it);
  from.erase(it);
  owned->parent = newParent;
  siblings(newParent).push_back(std::move(owned));
  sortSiblings(newParent);
  structureChanged();
}
void TreeView::clear() {
  bool hadSel = selected_ != nullptr;
  roots_.clear();
  selected_ = nullptr;
  structureChanged();
  if (hadSel && onChange) onChange();
}
void TreeView::setText(Node* node, std::string text) {
  node->text = std::move(text);
  sortSiblings(node->parent);
  structureChanged();
}
void TreeView::nodeChanged(Node*) {
  structureChanged();
}
void TreeView::setSelected(Node* node) {
  if (node == selected_) return;
  selected_ = node;
  notifyChanged();
  if (onChange) onChange();
}
size_t TreeView::count() const {
  size_t n = 0;
  std::function<void(const std::vector<std::unique_ptr<Node>>&)> walk =
      [&](const std::vector<std::unique_ptr<Node>>& v) {
        for (auto& c : v) {
          n++;
          walk(c->children);
        }
      };
  walk(roots_);
  return n;
}
void TreeView::structureChanged() {
  if (structureObserver_)
    structureObserver_();
  else
    notifyChanged();
}

// ---- StatusBar
void StatusBar::setPanelText(size_t i, std::string text) {
  if (i >= panels.size()) panels.resize(i + 1);
  panels[i].text = std::move(text);
  notifyChanged();
}

// ---- ProgressBar
void ProgressBar::setProgress(int position, int maximum, std::string text) {
  maximum = std::max(maximum, 0);
  position = std::clamp(position, 0, maximum);
  if (position == position_ && maximum == maximum_ && text == text_) return;
  position_ = position;
  maximum_ = maximum;
  text_ = std::move(text);
  notifyChanged();
}

// ---- Splitter
void Splitter::setPosition(int p) {
  if (p == position_) return;
  position_ = p;
  notifyChanged();
}
void Splitter::userMoved(int p) {
  position_ = p;
  if (onMoved) onMoved();
}

// ---- Timer
void Timer::setInterval(int ms) {
  interval_ = ms;
  notifyChanged();
}

}  // namespace z70
