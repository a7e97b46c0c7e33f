// The window layer under Wine: binding, events, keys, modal forms, the
// non-resizable rule, fonts, transparency, hints, posted messages, layout.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/errors.h"
#include "base/testing/testing.h"
#include "base/testing/ui_testing_win.h"
#include "base/ui/ui.h"
#include "base/wide_win.h"

#include <commctrl.h>

namespace ui {
namespace {

using testing_support::ClickButton;
using testing_support::OnWindow;
using testing_support::PostKey;
using testing_support::PumpMessages;
using testing_support::PumpUntil;

class TestForm : public Form {
 public:
  explicit TestForm(Form::CreateArgs args = {}) {
    if (args.caption.empty()) args.caption = "Проверка";
    Create(args);
  }
  std::vector<UINT> posted;
  std::vector<WORD> keys;
  std::vector<wchar_t> chars;
  bool swallowKeys = false;
  bool allowClose = true;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg >= WM_USER + 26 && msg <= WM_USER + 28) {
      posted.push_back(msg);
      return 0;
    }
    return Form::HandleMessage(msg, wp, lp);
  }
  bool KeyDown(WORD vk, unsigned) override {
    keys.push_back(vk);
    return swallowKeys;
  }
  bool KeyPress(wchar_t ch) override {
    chars.push_back(ch);
    return false;
  }
  bool CloseQuery() override { return allowClose; }
};

TEST(Ui, BindsObjectsAndRaisesEvents) {
  TestForm form;
  int clicks = 0, checks = 0, changes = 0, radio = 0;
  Button button(&form, {.bounds = {8, 8, 75, 25}, .text = "Кнопка"});
  button.OnClick = [&] { ++clicks; };
  CheckBox box(&form, {.bounds = {8, 40, 150, 20}, .text = "Флажок"});
  box.OnClick = [&] { ++checks; };
  RadioButton r1(&form, {.bounds = {8, 64, 150, 20}, .text = "Один", .checked = true});
  RadioButton r2(&form, {.bounds = {8, 88, 150, 20}, .text = "Два"});
  r2.OnClick = [&] { ++radio; };
  Edit edit(&form, {.bounds = {8, 112, 150, 21}});
  edit.OnChange = [&] { ++changes; };
  ListBox list(&form, {.bounds = {170, 8, 150, 100}, .items = {"Альфа", "Бета"}});
  form.ShowForm();

  EXPECT_EQ(Window::FromHandle(button.Handle()), &button);
  EXPECT_EQ(Window::FromHandle(form.Handle()), &form);
  EXPECT_EQ(button.TopForm(), &form);
  EXPECT_EQ(button.Text(), "Кнопка");

  ClickButton(button.Handle());
  EXPECT_EQ(clicks, 1);
  ClickButton(box.Handle());
  EXPECT_TRUE(box.Checked());
  EXPECT_EQ(checks, 1);
  box.SetChecked(false);  // programmatic: no event
  EXPECT_EQ(checks, 1);
  ClickButton(r2.Handle());
  EXPECT_TRUE(r2.Checked());
  EXPECT_FALSE(r1.Checked());
  EXPECT_EQ(radio, 1);
  r1.SetChecked(true);
  EXPECT_FALSE(r2.Checked());

  edit.SetText("Привет, мир");
  EXPECT_EQ(edit.Text(), "Привет, мир");
  EXPECT_GE(changes, 1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(1), "Бета");
  EXPECT_EQ(list.ItemIndex(), -1);
  list.SetItemIndex(0);
  EXPECT_EQ(list.ItemIndex(), 0);

  // An object destroyed before its window's parent leaves nothing behind;
  // a window destroyed with its parent leaves a harmless object.
  auto late = std::make_unique<Button>(&form, Button::CreateArgs{.text = "Поздно"});
  form.Destroy();
  EXPECT_FALSE(late->Exists());
  EXPECT_EQ(late->Text(), "");
  late->SetText("x");  // no-op
}

TEST(Ui, ExceptionInHandlerBecomesStopBox) {
  testing_support::ScriptedMessages messages;
  TestForm form({.messages = &messages});
  Button button(&form, {.bounds = {8, 8, 75, 25}, .text = "Сбой"});
  button.OnClick = [] { throw base::EError("Ошибка в обработчике"); };
  ClickButton(button.Handle());
  ASSERT_EQ(messages.Boxes().size(), 1u);
  EXPECT_EQ(messages.Boxes()[0].text, "Ошибка в обработчике");
  EXPECT_EQ(messages.Boxes()[0].caption, "Ошибка");
  EXPECT_EQ(messages.Boxes()[0].icon, base::MsgIcon::kStop);
}

TEST(Ui, DialogKeysAndTabOrder) {
  TestForm form;
  Edit first(&form, {.bounds = {8, 8, 100, 21}});
  Edit second(&form, {.bounds = {8, 34, 100, 21}});
  Memo memo(&form, {.bounds = {8, 60, 200, 60}});
  int ok = 0, cancel = 0;
  Button okBtn(&form, {.bounds = {8, 130, 75, 25}, .text = "OK", .isDefault = true});
  Button cancelBtn(&form, {.bounds = {90, 130, 75, 25}, .text = "Отмена", .isCancel = true});
  okBtn.OnClick = [&] { ++ok; };
  cancelBtn.OnClick = [&] { ++cancel; };
  form.ShowForm();
  PumpMessages();

  first.Focus();
  PostKey(first.Handle(), VK_TAB);
  PumpMessages();
  EXPECT_TRUE(second.Focused());
  // The tab order is the order of siblings.
  memo.PlaceAfter(&first);
  first.Focus();
  PostKey(first.Handle(), VK_TAB);
  PumpMessages();
  EXPECT_TRUE(memo.Focused());

  struct Case {
    Window* focus;
    WORD key;
    int ok, cancel;
  } cases[] = {
      {&first, VK_RETURN, 1, 0},      // the default button
      {&first, VK_ESCAPE, 0, 1},      // the cancel button
      {&memo, VK_RETURN, 0, 0},       // a memo keeps Enter
      {&cancelBtn, VK_RETURN, 0, 1},  // Enter presses the focused button
  };
  for (const Case& c : cases) {
    ok = cancel = 0;
    c.focus->Focus();
    PostKey(c.focus->Handle(), c.key);
    PumpMessages();
    EXPECT_EQ(ok, c.ok) << c.key;
    EXPECT_EQ(cancel, c.cancel) << c.key;
  }
  // A disabled default button does not answer.
  ok = 0;
  okBtn.SetEnabled(false);
  first.Focus();
  PostKey(first.Handle(), VK_RETURN);
  PumpMessages();
  EXPECT_EQ(ok, 0);
}

TEST(Ui, KeyPreviewSeesKeysFirst) {
  TestForm form({.caption = "Просмотр клавиш", .keyPreview = true});
  Edit edit(&form, {.bounds = {8, 8, 100, 21}});
  int ok = 0;
  Button okBtn(&form, {.bounds = {8, 40, 75, 25}, .text = "OK", .isDefault = true});
  okBtn.OnClick = [&] { ++ok; };
  form.ShowForm();
  edit.Focus();

  PostKey(edit.Handle(), 'A');
  PumpMessages();
  EXPECT_EQ(form.keys, std::vector<WORD>{'A'});
  EXPECT_EQ(form.chars.size(), 1u);  // the character follows, after the preview
  EXPECT_EQ(edit.Text().size(), 1u);

  form.swallowKeys = true;
  PostKey(edit.Handle(), VK_RETURN);
  PostKey(edit.Handle(), 'B');
  PumpMessages();
  EXPECT_EQ(ok, 0);                  // swallowed before the default button
  EXPECT_EQ(edit.Text().size(), 1u);  // and before the control

  // Esc with no cancel button reaches the preview as a character.
  form.swallowKeys = false;
  form.chars.clear();
  PostKey(edit.Handle(), VK_ESCAPE);
  PumpMessages();
  EXPECT_EQ(form.chars, std::vector<wchar_t>{27});
}

TEST(Ui, ShowModal) {
  TestForm owner({.caption = "Владелец"});
  owner.ShowForm();

  TestForm dialog({.caption = "Модальное окно", .owner = owner.Handle()});
  Button ok(&dialog, {.bounds = {8, 8, 75, 25}, .text = "OK", .modalResult = kResultOk});
  bool ownerDisabledMeanwhile = false;
  {
    OnWindow press("Модальное окно", [&](HWND) {
      ownerDisabledMeanwhile = !::IsWindowEnabled(owner.Handle());
      ClickButton(ok.Handle());
    });
    EXPECT_EQ(dialog.ShowModal(), kResultOk);
    EXPECT_TRUE(press.Done());
  }
  EXPECT_TRUE(ownerDisabledMeanwhile);
  EXPECT_TRUE(::IsWindowEnabled(owner.Handle()));
  EXPECT_FALSE(dialog.Visible());
  EXPECT_TRUE(dialog.Exists());

  // The close box ends it with Cancel, unless CloseQuery refuses.
  {
    int attempts = 0;
    OnWindow close("Модальное окно", [&](HWND h) {
      dialog.allowClose = false;
      ::SendMessageW(h, WM_CLOSE, 0, 0);
      attempts += dialog.Visible();
      dialog.allowClose = true;
      ::SendMessageW(h, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(dialog.ShowModal(), kResultCancel);
    EXPECT_EQ(attempts, 1);
  }

  // A quit request ends the modal loop and stays pending for the outer one.
  {
    OnWindow quit("Модальное окно", [&](HWND) { ::PostQuitMessage(5); });
    EXPECT_EQ(dialog.ShowModal(), kResultCancel);
    EXPECT_TRUE(Terminated());
    MSG msg;
    EXPECT_TRUE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
    ResetTerminated();
  }
}

TEST(Ui, NonResizableRule) {
  TestForm fixed({.caption = "Без изменения размера",
                  .border = Border::kSizeable,
                  .minimizeBox = true,
                  .fixedSize = true,
                  .removeSysCommands = {SC_MAXIMIZE}});
  TestForm sizeable({.caption = "С изменением размера", .border = Border::kSizeable});
  fixed.ShowForm();
  sizeable.ShowForm();
  for (TestForm* f : {&fixed, &sizeable}) {
    bool isFixed = f == &fixed;
    HMENU menu = ::GetSystemMenu(f->Handle(), FALSE);
    EXPECT_EQ(::GetMenuState(menu, SC_SIZE, MF_BYCOMMAND) == static_cast<UINT>(-1), isFixed);
    EXPECT_EQ(::GetMenuState(menu, SC_MAXIMIZE, MF_BYCOMMAND) == static_cast<UINT>(-1), isFixed);
    EXPECT_NE(::GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
    RECT wr;
    ::GetWindowRect(f->Handle(), &wr);
    struct Hit {
      int x, y;
      LRESULT sizeable;
    } hits[] = {
        {wr.left + 1, (wr.top + wr.bottom) / 2, HTLEFT},
        {wr.right - 2, (wr.top + wr.bottom) / 2, HTRIGHT},
        {(wr.left + wr.right) / 2, wr.bottom - 2, HTBOTTOM},
        {wr.right - 2, wr.bottom - 2, HTBOTTOMRIGHT},
    };
    for (const Hit& h : hits) {
      LRESULT r = f->Send(WM_NCHITTEST, 0, MAKELPARAM(h.x, h.y));
      EXPECT_EQ(r, isFixed ? HTBORDER : h.sizeable) << h.x << "," << h.y;
    }
  }
}

// Sets or removes the machine-wide ClearType value.
void SetClearType(const DWORD* value) {
  HKEY key;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Tevra-Soft\\Tarnel\\Params", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  if (value) {
    ::RegSetValueExW(key, L"UseClearType", 0, REG_DWORD, reinterpret_cast<const BYTE*>(value),
                     sizeof(*value));
  } else {
    ::RegDeleteValueW(key, L"UseClearType");
  }
  ::RegCloseKey(key);
}

TEST(Ui, ClearTypeRuleReadOncePerProcess) {
  const DWORD one = 1, two = 2;
  struct Case {
    const DWORD* value;
    BYTE quality;
  } cases[] = {{&one, CLEARTYPE_QUALITY}, {&two, DEFAULT_QUALITY}, {nullptr, DEFAULT_QUALITY}};
  for (const Case& c : cases) {
    SetClearType(c.value);
    EXPECT_EQ(ReadClearTypeQuality(), c.quality);
  }

  SetClearType(&one);
  ResetFontsForTests();
  HFONT font = GetFont({.name = "Arial", .height = 29});
  LOGFONTW lf{};
  ::GetObjectW(font, sizeof(lf), &lf);
  EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
  EXPECT_EQ(lf.lfHeight, -29);
  EXPECT_EQ(GetFont({.name = "Arial", .height = 29}), font);  // shared
  SetClearType(nullptr);  // no longer read
  ::GetObjectW(GetFont({.name = "Arial", .height = 11}), sizeof(lf), &lf);
  EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
  ResetFontsForTests();
  EXPECT_EQ(FontQuality(), DEFAULT_QUALITY);
}

HBITMAP SolidBitmap(int w, int h, COLORREF c) {
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* p = static_cast<uint32_t*>(bits);
  for (int i = 0; i < w * h; ++i) p[i] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  return bmp;
}

TEST(Ui, TransparentLabelAndAutoSize) {
  const COLORREF red = RGB(200, 0, 0), green = RGB(0, 160, 0), silver = RGB(0xC0, 0xC0, 0xC0);
  TestForm form({.caption = "Прозрачность", .clientWidth = 400, .clientHeight = 200,
                 .color = RGB(0x44, 0x44, 0x44)});
  Image back(&form, {.stretch = true, .align = Align::kClient});
  back.SetBitmap(SolidBitmap(16, 16, red));
  Label clear(&form, {.bounds = {10, 10, 10, 10},
                      .text = "Прозрачная надпись",
                      .textColor = silver,
                      .font = FontSpec{.name = "Arial", .height = 29},
                      .transparent = true,
                      .autoSize = true});
  Label opaque(&form, {.bounds = {10, 120, 200, 30}, .text = "Непрозрачная", .color = green});
  form.ShowForm();

  Rect b = clear.Bounds();
  EXPECT_GT(b.width, 100);
  EXPECT_GE(b.height, 29);
  clear.SetText("Прозрачная надпись подлиннее");
  EXPECT_GT(clear.Width(), b.width);
  EXPECT_EQ(clear.Left(), 10);

  testing_support::Picture pic = testing_support::CaptureClient(form.Handle());
  ASSERT_EQ(pic.width, 400);
  Rect cb = clear.Bounds();
  RECT cr{cb.x, cb.y, cb.Right(), cb.Bottom()};
  int area = cb.width * cb.height;
  int redInLabel = pic.Count(cr, red);
  EXPECT_GT(redInLabel, area / 2);  // the picture shows through
  EXPECT_LT(redInLabel, area);      // and the text is drawn on it
  EXPECT_EQ(pic.Count(cr, RGB(0x44, 0x44, 0x44)), 0);
  RECT orr{10, 120, 210, 150};
  EXPECT_GT(pic.Count(orr, green), 200 * 30 / 2);
  // Outside the labels the stretched picture fills the form.
  EXPECT_EQ(pic.At(390, 190), red);

  // Removing the picture shows the form's own colour.
  back.Hide();
  pic = testing_support::CaptureClient(form.Handle());
  EXPECT_EQ(pic.At(390, 190), RGB(0x44, 0x44, 0x44));
  EXPECT_EQ(pic.Count(cr, red), 0);
}

TEST(Ui, HintsBecomeToolTips) {
  TestForm form;
  Button a(&form, {.bounds = {8, 8, 75, 25}, .text = "А", .hint = "Подсказка [Enter]"});
  Button b(&form, {.bounds = {90, 8, 75, 25}, .text = "Б"});
  b.SetHint("Только данные", false);
  HWND tip = form.ToolTip();
  EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  wchar_t buf[128] = {};
  TOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V1_SIZE;
  ti.hwnd = form.Handle();
  ti.uId = reinterpret_cast<UINT_PTR>(a.Handle());
  ti.lpszText = buf;
  ::SendMessageW(tip, TTM_GETTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
  EXPECT_EQ(base::Narrow(buf), "Подсказка [Enter]");
  EXPECT_EQ(b.Hint(), "Только данные");
  a.SetHint("");
  EXPECT_EQ(::SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

TEST(Ui, PostedMessagesArriveFromTheLoopInOrder) {
  TestForm form;
  form.Post(WM_USER + 27);
  form.Post(WM_USER + 26);
  form.Post(WM_USER + 28);
  EXPECT_TRUE(form.posted.empty());
  PumpMessages();
  EXPECT_EQ(form.posted, (std::vector<UINT>{WM_USER + 27, WM_USER + 26, WM_USER + 28}));
}

TEST(Ui, AlignedControlsFollowTheForm) {
  TestForm form({.clientWidth = 300, .clientHeight = 200, .border = Border::kSizeable});
  Panel top(&form, {.bounds = {0, 0, 10, 37}, .bevelOuter = BevelStyle::kNone, .align = Align::kTop});
  StatusBar status(&form, {.panelWidths = {50, -1}});
  Panel middle(&form, {.bevelOuter = BevelStyle::kLowered, .align = Align::kClient});
  Image picture(&middle, {.align = Align::kClient});
  form.ShowForm();
  form.SetSize(form.Width() + 100, form.Height() + 50);
  PumpMessages();
  EXPECT_EQ(top.Bounds(), (Rect{0, 0, 400, 37}));
  EXPECT_EQ(status.Bounds().Bottom(), 250);
  EXPECT_EQ(status.Width(), 400);
  EXPECT_EQ(middle.Bounds(), (Rect{0, 37, 400, status.Top() - 37}));
  // Inside the bevel.
  EXPECT_EQ(picture.Bounds(), (Rect{1, 1, 398, middle.Height() - 2}));
  EXPECT_EQ(status.PanelCount(), 2);
  status.SetPanelText(1, "Готово");
  EXPECT_EQ(status.PanelText(1), "Готово");
}

}  // namespace
}  // namespace ui
