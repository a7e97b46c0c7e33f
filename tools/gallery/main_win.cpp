// gallery: shows every component of the library in its states, for a
// person to look at.
//   gallery.exe                      an interactive window (close it to end)
//   gallery.exe --screenshot FILE    shows everything, saves the top of the
//                                    screen (gallery and wait window) as a
//                                    PNG file and ends
//   gallery.exe --folders [FILE]     the folder selection window and the
//                                    search for the common part (the
//                                    wizard's browse buttons); with FILE,
//                                    saves them as a PNG file and ends
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/ui/ui.h"
#include "base/wide_win.h"
#include "components/ui/draw.h"
#include "components/ui/draw_label.h"
#include "components/ui/group_box.h"
#include "components/ui/page_control.h"
#include "components/ui/progress_bar.h"
#include "components/ui/tip_panels.h"
#include "components/ui/wait_form.h"
#include "wizard/ui/folder_windows.h"
#include "wizard/ui/select_folder_form.h"
#include "wizard/ui/wizard_control.h"

#include <commctrl.h>

using namespace components;

namespace {

// ------------------------------------------------------------ PNG writer

void PutBig32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  PutBig32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                            static_cast<uInt>(body.size()))));
}

// rgb: rows from the top, 3 bytes a pixel.
bool WritePng(const std::wstring& path, int width, int height, const std::vector<unsigned char>& rgb) {
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');  // no filter
    raw.append(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y) * width * 3]), width * 3);
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 9) != Z_OK) {
    return false;
  }
  packed.resize(packedSize);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", "");
  FILE* f = _wfopen(path.c_str(), L"wb");
  if (!f) return false;
  bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
  return fclose(f) == 0 && ok;
}

// The screen rectangle (0, 0, width, height) as RGB rows.
std::vector<unsigned char> CaptureScreen(int width, int height) {
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, dib);
  BitBlt(mem, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  GdiFlush();
  std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
  const auto* px = static_cast<const uint32_t*>(bits);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    rgb[i * 3] = static_cast<unsigned char>(px[i] >> 16);
    rgb[i * 3 + 1] = static_cast<unsigned char>(px[i] >> 8);
    rgb[i * 3 + 2] = static_cast<unsigned char>(px[i]);
  }
  SelectObject(mem, old);
  DeleteObject(dib);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return rgb;
}

// ---------------------------------------------------------------- gallery

// Texts (Windows-1251 through the compiler's recoding).
const char kCommonTip[] =
    "В качестве пути к общему разделу надо указать каталог, в который ранее выполнялась установка "
    "программы (например, c:\\tevra).";

class GalleryForm : public ui::Form {
 public:
  GalleryForm() {
    Create({.caption = "Галерея компонентов", .x = 0, .y = 0, .clientWidth = 1480, .clientHeight = 420});
    BuildGroupBoxes();
    BuildPanels();
    BuildLabels();
    BuildWizard();
  }
  ~GalleryForm() override {
    if (images_) ImageList_Destroy(images_);
  }

  bool closed = false;

 protected:
  void OnClose() override {
    closed = true;
    ui::Form::OnClose();
    ui::Terminate(0);
  }

 private:
  template <typename T, typename... Args>
  T* Add(Args&&... args) {
    auto p = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = p.get();
    owned_.push_back(std::move(p));
    return raw;
  }

  ui::Label* Heading(int x, int y, const char* text) {
    return Add<ui::Label>(this, ui::Label::CreateArgs{.bounds = {x, y, 300, 14},
                                                      .text = text,
                                                      .textColor = RGB(0, 0, 128),
                                                      .font = ui::FontSpec{.bold = true}});
  }

  void BuildGroupBoxes() {
    const int x = 8;
    Heading(x, 6, "TTevraGroupBox");
    auto* path = Add<TTevraGroupBox>(this, TTevraGroupBox::CreateArgs{.bounds = {x, 24, 300, 62},
                                                                       .caption = "Папка общего раздела",
                                                                       .roundedFrame = true,
                                                                       .color = clBtnFace});
    RECT r = path->DisplayRect();
    Add<ui::Edit>(path, ui::Edit::CreateArgs{.bounds = {r.left + 6, r.top + 8, 200, 21},
                                             .text = "C:\\Тевра-Софт\\Тарнел"});
    Add<ui::Button>(path, ui::Button::CreateArgs{.bounds = {r.left + 212, r.top + 6, 70, 25}, .text = "Обзор"});

    Add<TTevraGroupBox>(this, TTevraGroupBox::CreateArgs{.bounds = {x, 94, 300, 50},
                                                           .caption = "Одиночная линия",
                                                           .extText = "доп. текст",
                                                           .color = clBtnFace});
    Add<TTevraGroupBox>(this, TTevraGroupBox::CreateArgs{.bounds = {x, 152, 300, 50},
                                                           .caption = "Двойная линия",
                                                           .doubleLine = true,
                                                           .leftCaptionText = "2.",
                                                           .color = clBtnFace});
    auto* off = Add<TTevraGroupBox>(this, TTevraGroupBox::CreateArgs{.bounds = {x, 210, 300, 56},
                                                                      .caption = "Недоступная группа",
                                                                      .roundedFrame = true,
                                                                      .color = clBtnFace,
                                                                      .enabled = false});
    RECT o = off->DisplayRect();
    Add<TDrawLabel>(off, TDrawLabel::CreateArgs{.bounds = {o.left + 6, o.top + 4, 280, 18},
                                                .caption = "Метка внутри недоступной группы",
                                                .enabled = false});
    Add<TTevraGroupBox>(this, TTevraGroupBox::CreateArgs{.bounds = {x, 274, 300, 30},
                                                           .caption = "Только верхняя линия",
                                                           .borders = btTop,
                                                           .color = clBtnFace});
    auto* bare = Add<TTevraGroupBox>(this, TTevraGroupBox::CreateArgs{.bounds = {x, 312, 300, 48},
                                                                       .roundedFrame = true,
                                                                       .color = clWindow});
    RECT b = bare->DisplayRect();
    Add<TDrawLabel>(bare, TDrawLabel::CreateArgs{.bounds = {b.left + 4, b.top, b.right - b.left - 8,
                                                            b.bottom - b.top},
                                                 .caption = "Рамка без заголовка, фон окна",
                                                 .color = clWindow});
    auto* inset = Add<TTevraGroupBox>(this, TTevraGroupBox::CreateArgs{.bounds = {x, 366, 300, 46},
                                                                         .caption = "Отступ 5 пикселей",
                                                                         .borderWidth = 5,
                                                                         .roundedFrame = true,
                                                                         .color = LightFaceColor()});
    auto* child = Add<TDrawLabel>(inset, TDrawLabel::CreateArgs{.caption = "Дочерний элемент по всей области",
                                                                .color = clWindow,
                                                                .align = ui::Align::kClient});
    child->Frame().SetLines(flLeft | flTop | flRight | flBottom);
    child->Frame().SetColor(clBtnShadow);
  }

  void BuildPanels() {
    const int x = 320, w = 360;
    Heading(x, 6, "TTevraTipPanel / TFramedPanel");
    auto* tip = Add<TTevraTipPanel>(this, TTevraTipPanel::CreateArgs{.bounds = {x, 24, w, 70},
                                                                     .caption = kCommonTip,
                                                                     .color = clWindow,
                                                                     .fontColor = clGrayText,
                                                                     .vertCenter = true});
    tip->Frame().SetLines(flLeft | flTop | flRight | flBottom);
    tip->Frame().SetColor(clGrayText);

    auto* off = Add<TTevraTipPanel>(this, TTevraTipPanel::CreateArgs{.bounds = {x, 100, w, 44},
                                                                     .caption = "Недоступная подсказка: серый значок",
                                                                     .color = clWindow,
                                                                     .vertCenter = true,
                                                                     .enabled = false});
    off->Frame().SetLines(flLeft | flTop | flRight | flBottom);
    off->Frame().SetColor(clGrayText);

    auto* bar = Add<TTevraTipPanel>(this, TTevraTipPanel::CreateArgs{
        .bounds = {x, 150, w, 44},
        .caption = "Без значка: слева полоса на высоту текста, текст с отступом.",
        .color = clInfoBk,
        .noImage = true});
    bar->Frame().SetLines(flBottom);
    bar->Frame().SetColor(clBtnShadow);

    auto* web = Add<TTevraTipPanel>(this, TTevraTipPanel::CreateArgs{
        .bounds = {x, 200, w, 44},
        .caption = "<b>Подсказка</b> с <color=clRed>разметкой</color>, <i>курсивом</i> и <u>подчёркиванием</u>",
        .color = clWindow,
        .noImage = true,
        .vertCenter = true,
        .webStyle = true});
    web->Frame().SetLines(flLeft | flTop | flRight | flBottom);
    web->Frame().SetStyle(TPenStyle::psDot);

    auto* heading = Add<TFramedPanel>(this, TFramedPanel::CreateArgs{.bounds = {x, 250, w, 50},
                                                                     .color = LightFaceColor(),
                                                                     .fontColor = clNavy,
                                                                     .title = "Установка программы",
                                                                     .subTitle = "Шаг 3 из 12: путь к общему разделу"});
    heading->Frame().SetLines(flTop | flBottom);
    heading->Frame().SetWidth(2);
    heading->Frame().SetColor(clBtnShadow);

    auto* left = Add<TFramedPanel>(this, TFramedPanel::CreateArgs{.bounds = {x, 306, 176, 64},
                                                                  .color = clWindow,
                                                                  .backgroundLeftBitmapResId = "GALLERYSIDE"});
    left->Frame().SetLines(flLeft | flTop | flRight | flBottom);
    Add<TDrawLabel>(left, TDrawLabel::CreateArgs{.bounds = {80, 8, 90, 48},
                                                 .caption = "Рисунок слева",
                                                 .transparent = true});
    auto* right = Add<TFramedPanel>(this, TFramedPanel::CreateArgs{.bounds = {x + 184, 306, 176, 64},
                                                                   .color = clWindow,
                                                                   .backgroundRightBitmapResId = "GALLERYSIDE"});
    right->Frame().SetLines(flLeft | flTop | flRight | flBottom);
    Add<TDrawLabel>(right, TDrawLabel::CreateArgs{.bounds = {6, 8, 90, 48},
                                                  .caption = "Рисунок справа",
                                                  .transparent = true});

    Heading(x, 376, "TSmoothProgressBar");
    Add<TSmoothProgressBar>(this, TSmoothProgressBar::CreateArgs{.bounds = {x, 392, 176, 20}, .position = 65});
    Add<TSmoothProgressBar>(this,
                            TSmoothProgressBar::CreateArgs{.bounds = {x + 184, 394, 176, 16}, .position = 35,
                                                           .smooth = false});
  }

  void BuildLabels() {
    const int x = 692, w = 360;
    Heading(x, 6, "TDrawLabel");
    Add<TDrawLabel>(this, TDrawLabel::CreateArgs{
        .bounds = {x, 24, w, 18},
        .caption = "<b>Жирный</b>, <i>курсив</i>, <u>подчёркнутый</u> и <color=clRed>красный</color> текст"});
    auto* wrapped = Add<TDrawLabel>(this, TDrawLabel::CreateArgs{
        .bounds = {x, 48, w, 46},
        .caption = "Длинный текст переносится по словам: <b>компонент</b> сам измеряет каждый символ и "
                   "разбивает строки на пробелах.\rА возврат каретки <color=$008000>начинает</color> новую строку.",
        .color = clWindow});
    wrapped->Frame().SetLines(flLeft | flTop | flRight | flBottom);
    wrapped->Frame().SetColor(clBtnShadow);
    Add<TDrawLabel>(this, TDrawLabel::CreateArgs{.bounds = {x, 100, w, 18},
                                                 .caption = "<b>Недоступная</b> метка: рельефный текст без тегов",
                                                 .enabled = false});
    Add<TDrawLabel>(this, TDrawLabel::CreateArgs{.bounds = {x, 122, w, 18},
                                                 .caption = "Недоступная метка: серый текст",
                                                 .standartDraw = false,
                                                 .enabled = false});
    Add<TDrawLabel>(this, TDrawLabel::CreateArgs{.bounds = {x, 146, 170, 18},
                                                 .caption = "Ссылка в стиле веб",
                                                 .wordWrap = false,
                                                 .centered = false,
                                                 .webStyle = true,
                                                 .fontColor = clBlue});
    Add<TDrawLabel>(this, TDrawLabel::CreateArgs{.bounds = {x + 180, 146, 180, 18},
                                                 .caption = "Одна строка, слишком длинная для метки",
                                                 .wordWrap = false});
    images_ = ImageList_Create(32, 32, ILC_COLOR32 | ILC_MASK, 1, 1);
    HICON tip = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), L"TIPICON", IMAGE_ICON, 32, 32, 0));
    ImageList_AddIcon(images_, tip);
    DestroyIcon(tip);
    Add<TDrawLabel>(this, TDrawLabel::CreateArgs{.bounds = {x, 172, w, 36},
                                                 .caption = "Метка со значком из списка изображений",
                                                 .imageList = images_,
                                                 .imageIndex = 0});
    auto* sized = Add<TDrawLabel>(this, TDrawLabel::CreateArgs{.bounds = {x, 214, 10, 10},
                                                               .caption = "Размер по тексту <b>(AutoAdjust)</b>",
                                                               .wordWrap = false,
                                                               .autoAdjust = true,
                                                               .color = clInfoBk});
    sized->Frame().SetLines(flLeft | flTop | flRight | flBottom);

    Heading(x, 240, "LightFaceColor, MixColors");
    Add<ui::Panel>(this, ui::Panel::CreateArgs{.bounds = {x, 258, 110, 40},
                                               .caption = "Кнопка",
                                               .bevelOuter = ui::BevelStyle::kLowered,
                                               .color = ColorToRGB(clBtnFace)});
    Add<ui::Panel>(this, ui::Panel::CreateArgs{.bounds = {x + 120, 258, 110, 40},
                                               .caption = "Светлый фон",
                                               .bevelOuter = ui::BevelStyle::kLowered,
                                               .color = ColorToRGB(LightFaceColor())});
    Add<ui::Panel>(this, ui::Panel::CreateArgs{.bounds = {x + 240, 258, 120, 40},
                                               .caption = "Смесь с белым",
                                               .bevelOuter = ui::BevelStyle::kLowered,
                                               .color = ColorToRGB(MixColors(clBtnFace, clWhite))});
  }

  void BuildWizard() {
    const int x = 1064;
    Heading(x, 6, "TWizardControl");
    wizard_ = Add<wizard::TWizardControl>(this, wizard::TWizardControl::CreateArgs{
                                                    .bounds = {x + 1, 25, 393, 297},
                                                    .color = ColorToRGB(LightFaceColor())});
    const char* captions[] = {"Вариант установки", "Путь к общему разделу", "Ярлыки"};
    for (const char* caption : captions) wizard_->AddPage(caption);

    auto* method = Add<TTevraGroupBox>(wizard_->Page(0), TTevraGroupBox::CreateArgs{
                                                             .bounds = {8, 8, 377, 150},
                                                             .caption = "Вариант установки",
                                                             .roundedFrame = true,
                                                             .color = LightFaceColor()});
    const char* methods[] = {"Полная установка", "Только общий раздел", "Ещё одно рабочее место"};
    int y = 28;
    for (const char* m : methods) {
      auto* radio = Add<ui::RadioButton>(method, ui::RadioButton::CreateArgs{.bounds = {16, y, 300, 20},
                                                               .text = m,
                                                               .checked = y == 28});
      if (y == 28) firstRadio_ = radio;
      y += 28;
    }
    auto* info = Add<TTevraGroupBox>(wizard_->Page(0), TTevraGroupBox::CreateArgs{.bounds = {8, 166, 377, 122},
                                                                                   .caption = "Описание варианта",
                                                                                   .roundedFrame = true,
                                                                                   .color = LightFaceColor()});
    Add<TDrawLabel>(info, TDrawLabel::CreateArgs{
        .bounds = {12, 24, 350, 84},
        .caption = "Устанавливаются общий и пользовательский разделы программы. Переходите между "
                   "страницами кнопками внизу\r\nили клавишами Ctrl+Tab и Ctrl+Shift+Tab.",
        .transparent = true});

    auto* tip = Add<TTevraTipPanel>(wizard_->Page(1), TTevraTipPanel::CreateArgs{.bounds = {8, 8, 377, 80},
                                                                                 .caption = kCommonTip,
                                                                                 .color = LightFaceColor(),
                                                                                 .fontColor = clGrayText,
                                                                                 .vertCenter = true});
    tip->Frame().SetLines(flLeft | flTop | flRight | flBottom);
    tip->Frame().SetColor(clGrayText);
    Add<ui::CheckBox>(wizard_->Page(2), ui::CheckBox::CreateArgs{.bounds = {16, 16, 300, 20},
                                                                 .text = "Ярлык на рабочем столе",
                                                                 .checked = true});

    prev_ = Add<ui::Button>(this, ui::Button::CreateArgs{.bounds = {x + 160, 330, 75, 25},
                                                         .text = "<< Назад",
                                                         .tabStop = false});
    next_ = Add<ui::Button>(this, ui::Button::CreateArgs{.bounds = {x + 240, 330, 75, 25},
                                                         .text = "Дальше >>",
                                                         .tabStop = false});
    pageLabel_ = Add<TDrawLabel>(this, TDrawLabel::CreateArgs{.bounds = {x, 364, 390, 18},
                                                              .wordWrap = false});
    prev_->OnClick = [this] { wizard_->PreviousPage(); };
    next_->OnClick = [this] { wizard_->NextPage(); };
    wizard_->OnPageChanged = [this](wizard::WizardPageFlow&) { UpdateButtons(); };
    wizard_->FirstPage();
    UpdateButtons();
    firstChoice_ = firstRadio_;
  }

  void UpdateButtons() {
    const int i = wizard_->PageIndex();
    prev_->SetVisible(i > 0);
    next_->SetVisible(i < wizard_->PageCount() - 1);
    pageLabel_->SetCaption("Страница <b>" + std::to_string(i + 1) + "</b> из " +
                           std::to_string(wizard_->PageCount()) + ": " + wizard_->ActivePage()->Caption());
  }

  // The area around the page container gets a thin grey outline, as the
  // wizard draws it.
  void Paint(HDC dc, const RECT&) override {
    ui::Rect b = wizard_->Bounds();
    RECT r{b.x - 1, b.y - 1, b.Right() + 1, b.Bottom() + 1};
    FrameRect(dc, &r, ui::SolidBrush(ColorToRGB(clGrayText)));
  }

  std::vector<std::unique_ptr<ui::Control>> owned_;
  HIMAGELIST images_ = nullptr;
  wizard::TWizardControl* wizard_ = nullptr;
  ui::Button* prev_ = nullptr;
  ui::Button* next_ = nullptr;
  TDrawLabel* pageLabel_ = nullptr;

 public:
  // The first control of the wizard's first page (where the focus starts).
  ui::Window* firstChoice_ = nullptr;

 private:
  ui::Window* firstRadio_ = nullptr;
};

void PumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) ui::WaitAndProcessMessages(20);
}

// ------------------------------------------------------- folder windows

// The screenshot of the folder windows: taken by a timer while the browse
// dialog's own message loop runs, which then closes the dialog.
struct FolderShot {
  std::wstring file;
  HWND form = nullptr;
  bool saved = false;
};
FolderShot folderShot;

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM found) {
  wchar_t cls[16] = {};
  GetClassNameW(hwnd, cls, 16);
  if (IsWindowVisible(hwnd) && wcscmp(cls, L"#32770") == 0) {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK SaveFolderWindows(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND browse = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &FindDialog, reinterpret_cast<LPARAM>(&browse));
  if (!browse) return;
  KillTimer(nullptr, timer);
  RECT b, f;
  GetWindowRect(browse, &b);
  GetWindowRect(folderShot.form, &f);
  const int width = std::min<int>(GetSystemMetrics(SM_CXSCREEN), std::max(b.right, f.right) + 16);
  const int height = std::min<int>(GetSystemMetrics(SM_CYSCREEN), std::max(b.bottom, f.bottom) + 16);
  folderShot.saved = WritePng(folderShot.file, width, height, CaptureScreen(width, height));
  PostMessageW(browse, WM_COMMAND, IDCANCEL, 0);
}

// The selection window as opened for the common part (left) and, in front
// of it, the search for an existing common part (centred on the screen).
int ShowFolderWindows(const std::wstring& screenshot) {
  base::Env& env = base::Env::Default();
  ui::MessageDialogService messages;
  wizard::TSelectFolderForm form(nullptr, env, messages);
  form.SetLocalOnly(false);
  form.SetPath("C:\\windows");
  form.SetPosition(16, 16);
  std::string search = "C:\\windows\\system32";
  if (screenshot.empty()) {
    form.ShowModal();
    wizard::BrowseCommonPart(nullptr, env, &search);
    return 0;
  }
  form.ShowForm();
  PumpFor(800);
  folderShot = {screenshot, form.Handle(), false};
  SetTimer(nullptr, 0, 1000, &SaveFolderWindows);
  wizard::BrowseCommonPart(form.Handle(), env, &search);
  if (!folderShot.saved) {
    fwprintf(stderr, L"gallery: cannot write %ls\n", screenshot.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring screenshot;
  bool folders = false;
  for (int i = 1; i < argc; ++i) {
    std::wstring a = argv[i];
    if (a == L"--screenshot" && i + 1 < argc) {
      screenshot = argv[++i];
    } else if (a == L"--folders") {
      folders = true;
      if (i + 1 < argc) screenshot = argv[++i];
    } else {
      fwprintf(stderr, L"usage: gallery [--screenshot FILE.png | --folders [FILE.png]]\n");
      return 2;
    }
  }
  ui::InitApplication("Галерея компонентов");
  if (folders) return ShowFolderWindows(screenshot);
  GalleryForm form;
  form.ShowForm();
  form.SetActiveControl(form.firstChoice_);
  form.firstChoice_->Focus();
  TTevraWaitSmallForm::Show("<b>Подождите</b>, идёт подготовка к копированию файлов...");
  if (screenshot.empty()) {
    int code = ui::Run();
    TTevraWaitSmallForm::Hide();
    return code;
  }
  PumpFor(1500);
  // The gallery at the top, the wait window in the middle of the screen.
  RECT wait;
  GetWindowRect(TTevraWaitSmallForm::WindowHandle(), &wait);
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = std::min<int>(GetSystemMetrics(SM_CYSCREEN), wait.bottom + 16);
  std::vector<unsigned char> rgb = CaptureScreen(width, height);
  TTevraWaitSmallForm::Hide();
  if (!WritePng(screenshot, width, height, rgb)) {
    fwprintf(stderr, L"gallery: cannot write %ls\n", screenshot.c_str());
    return 1;
  }
  return 0;
}
