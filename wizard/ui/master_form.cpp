/*
 * Builds and runs the setup wizard's window: a side picture, a page control whose pages are filled
 * in by the Build*Page methods, a divider line, and the Back, Next and Cancel buttons. Controls
 * write what the user enters straight into model_.values or call a model_ method. The model in
 * turn calls OnChanged, and ShowValues copies every value back into the controls, touching only
 * those that differ. A page change goes first to model_.PageChanged and then to UpdateButtons,
 * which relabels the buttons for the page shown. Keys, closing and the unattended run all use the
 * same buttons and page moves a user would.
 */
#include "wizard/ui/master_form.h"

#include <commctrl.h>

#include "base/wide_win.h"
#include "components/ui/draw.h"
#include "components/ui/page_control.h"

namespace wizard {
namespace {

using components::TTevraGroupBox;
using components::TTevraTipPanel;

// The page area: 393 x 297, with a margin of 12 around the content.
constexpr int kLeft = 12;
// The page area's 393 width less the 12 margin on each side: 393 - 2 * 12 = 369.
constexpr int kWidth = 369;
// Wrapped text may be drawn a few pixels wider than it was measured (font
// substitution); its labels end this much short of the content's edge.
constexpr int kWrapSlack = 8;

// Text that may come from outside (names, paths) is shown as it is: no "&"
// accelerators except in the labels that name a field.
std::string CrLf(const std::string& text) {
  // Turns every line break into CR LF, the form a multi-line edit control shows as a new line. A
  // lone CR, a lone LF and a CR LF pair each become one CR LF, so "a\rb\nc\r\nd" becomes
  // "a\r\nb\r\nc\r\nd" and no break is doubled.
  std::string out;
  // Room for some added CRs: a 320-character text reserves 340. This is only a capacity hint; the
  // string still grows past it if needed.
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // The LF of a CR LF pair is skipped, since the pair has just been written whole.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// The folder picture of the program folder list: a 16 x 16 folder drawn on
// a key colour, added to the image list with the colour of its top-left
// pixel as the transparent one.
HIMAGELIST MakeFolderImages() {
  // One 16 x 16 image in 24-bit colour with a mask, so ImageList_AddMasked can make the key colour
  // transparent.
  HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1);
  // No list means no picture: DrawFolderItem draws the name alone when folderImages_ is null.
  if (!list) return nullptr;
  // The screen DC is needed only to make a compatible memory DC and bitmap, and it is released as
  // soon as both exist.
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 16, 16);
  ::ReleaseDC(nullptr, screen);
  // The previous bitmap is kept so it can be selected back before DeleteDC, which leaves the drawn
  // bitmap free to hand to the image list.
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT all{0, 0, 16, 16};
  ::FillRect(dc, &all, ui::SolidBrush(RGB(255, 0, 255)));
  // The brown pen outlines both polygons and is deleted once it has been deselected below.
  HPEN outline = ::CreatePen(PS_SOLID, 1, RGB(150, 110, 20));
  HGDIOBJ oldPen = ::SelectObject(dc, outline);
  HGDIOBJ oldBrush = ::SelectObject(dc, ui::SolidBrush(RGB(230, 180, 60)));
  // The back of the folder, with its tab on the upper left, filled in the darker yellow.
  const POINT tab[] = {{1, 3}, {6, 3}, {7, 5}, {14, 5}, {14, 13}, {1, 13}};
  ::Polygon(dc, tab, 6);
  ::SelectObject(dc, ui::SolidBrush(RGB(255, 220, 110)));
  // The open front, in a lighter yellow, drawn over the lower part of the back.
  const POINT front[] = {{1, 13}, {3, 7}, {15, 7}, {14, 13}};
  ::Polygon(dc, front, 4);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(outline);
  // Pixel (0, 0) lies outside both polygons, which start at x 1 and y 3. It therefore holds the
  // fill colour as the bitmap stores it rather than as requested, and that is the colour the mask
  // must match.
  const COLORREF key = ::GetPixel(dc, 0, 0);
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  // Every pixel of the key colour becomes transparent. The image list keeps its own copy, so the
  // bitmap is deleted right after.
  ImageList_AddMasked(list, bitmap, key);
  ::DeleteObject(bitmap);
  return list;
}

}  // namespace

TMasterForm::TMasterForm(base::TSetupRun& run, base::Env& env, base::MessageService& messages,
                         base::RunLog& log, SystemInfo& system, HWND owner)
    : model_(run, env, messages, log, system), log_(log) {
  // A fixed 569 x 352 client area: 8 margin + 153 picture + 7 gap + 393 pages + 8 margin = 569.
  // keyPreview lets KeyDown see keys before the focused control, and the removed system commands
  // take minimize and maximize off the system menu.
  Create({.caption = "Установка",
          .owner = owner,
          .clientWidth = 569,
          .clientHeight = 352,
          .position = ui::Position::kScreenCenter,
          .border = ui::Border::kSingle,
          .keyPreview = true,
          .fixedSize = true,
          .removeSysCommands = {SC_MINIMIZE, SC_MAXIMIZE},
          .messages = &messages});

  PicturePanel = std::make_unique<ui::Panel>(
      this, ui::Panel::CreateArgs{.bounds = {8, 8, 153, 300}, .bevelOuter = ui::BevelStyle::kLowered});
  Picture = std::make_unique<ui::Image>(
      PicturePanel.get(), ui::Image::CreateArgs{.stretch = true, .align = ui::Align::kClient});
  // The image is client-aligned and stretched, so once Realign lays out the panel, the SIDEPICTURE
  // bitmap fills the lowered panel.
  Picture->LoadBitmapResource("SIDEPICTURE");
  PicturePanel->Realign();

  // The page area that kLeft, kWidth and Paint's frame are measured against: 393 x 297 at (168,
  // 8).
  WizardControl = std::make_unique<TWizardControl>(
      this, TWizardControl::CreateArgs{.bounds = {168, 8, 393, 297},
                                       .color = components::ColorToRGB(components::LightFaceColor())});
  // The divider runs from x 8 to 561 at y 312, below both the picture (8 + 300 = 308) and the
  // pages (8 + 297 = 305).
  Line = std::make_unique<ui::Bevel>(this, ui::Bevel::CreateArgs{.bounds = {8, 312, 553, 2},
                                                                 .shape = ui::BevelShape::kTopLine});
  // None of the three buttons is a tab stop. They are reached through KeyDown's Enter, Esc,
  // Ctrl+Tab and Ctrl+Shift+Tab, as their hints say.
  PrevBtn = std::make_unique<ui::Button>(
      this, ui::Button::CreateArgs{.bounds = {320, 320, 75, 25},
                                   .text = "<< Назад",
                                   .hint = "Вернуться к предыдущей странице [Ctrl+Shift+Tab]",
                                   .tabStop = false});
  NextBtn = std::make_unique<ui::Button>(
      this, ui::Button::CreateArgs{.bounds = {400, 320, 75, 25},
                                   .text = "Дальше >>",
                                   .hint = "Перейти к следующей странице [Ctrl+Tab]",
                                   .tabStop = false});
  CancelBtn = std::make_unique<ui::Button>(
      this, ui::Button::CreateArgs{.bounds = {480, 320, 75, 25},
                                   .text = "Отмена",
                                   .hint = "Прервать установку [Esc]",
                                   .tabStop = false});
  PrevBtn->OnClick = [this] { WizardControl->PreviousPage(); };
  NextBtn->OnClick = [this] {
    // Next turns the page only while the button is enabled, which ShowValues sets from
    // v.nextEnabled.
    if (NextBtn->Enabled()) WizardControl->NextPage();
  };
  CancelBtn->OnClick = [this] { CancelOrFinish(); };

  // Pages and controls must exist before the model is wired up below, because its first OnChanged
  // calls ShowValues, which uses controls on every page.
  BuildPages();
  folderImages_ = MakeFolderImages();

  model_.OnChanged = [this] { ShowValues(); };
  model_.OnFocusField = [this](WizardField f) { FocusField(f); };
  model_.Attach(*WizardControl);
  // The model learns of the new page before UpdateButtons relabels the buttons and moves the focus
  // for it.
  WizardControl->OnPageChanged = [this](WizardPageFlow& flow) {
    model_.PageChanged(flow.PageIndex());
    UpdateButtons();
  };

  // Create runs with the callbacks already set, so the values it fills in reach the controls.
  // UpdateButtons is then called directly for the first page.
  model_.Create();
  WizardControl->FirstPage();
  UpdateButtons();
}

// The windows go first, so no paint of the folder list can reach the image list after it is
// destroyed.
TMasterForm::~TMasterForm() {
  Destroy();
  if (folderImages_) ImageList_Destroy(folderImages_);
}

// ------------------------------------------------------------------ pages

ui::Label* TMasterForm::AddText(ui::Window* page, const ui::Rect& r, const std::string& text,
                             bool bold, bool grey, bool accel) {
  // Each label ends kWrapSlack short of its rectangle; a kWidth-wide label is 369 - 8 = 361 wide.
  // grey uses the system grey-text colour. accel is true only for labels that name a field, so
  // only their & marks a shortcut letter.
  auto label = std::make_unique<ui::Label>(
      page, ui::Label::CreateArgs{.bounds = {r.x, r.y, r.width - kWrapSlack, r.height},
                                  .text = text,
                                  .textColor = grey ? std::optional<ui::Color>(ui::SysColor(COLOR_GRAYTEXT))
                                                    : std::nullopt,
                                  .font = bold ? std::optional<ui::FontSpec>(ui::FontSpec{.bold = true})
                                               : std::nullopt,
                                  .wordWrap = true,
                                  .showAccelChar = accel});
  // owned_ keeps the label alive as long as the form, so the raw pointer returned stays valid that
  // long.
  ui::Label* raw = label.get();
  owned_.push_back(std::move(label));
  return raw;
}

void TMasterForm::PathBox(ui::Window* page, int y, const std::string& caption,
                          std::unique_ptr<TTevraGroupBox>* box, std::unique_ptr<ui::Edit>* edit,
                          std::unique_ptr<ui::Button>* button, const std::string& hint) {
  *box = std::make_unique<TTevraGroupBox>(
      page, components::TTevraGroupBox::CreateArgs{.bounds = {kLeft, y, kWidth, 62},
                                                    .caption = caption,
                                                    .roundedFrame = true,
                                                    .color = components::LightFaceColor()});
  // The edit and button are laid out inside the box's display rectangle. The edit runs from its
  // left + 8 to 96 short of its right, and the 75-wide button from 88 short to 13 short, leaving 8
  // pixels between them.
  const RECT r = (*box)->DisplayRect();
  *edit = std::make_unique<ui::Edit>(
      box->get(), ui::Edit::CreateArgs{.bounds = {r.left + 8, r.top + 10, r.right - r.left - 104, 21}});
  *button = std::make_unique<ui::Button>(
      box->get(), ui::Button::CreateArgs{.bounds = {r.right - 88, r.top + 8, 75, 25},
                                         .text = "Обзор",
                                         .hint = hint});
}

// A panel with its grey text centred vertically and a grey frame drawn on all four sides. The
// caller takes ownership of the result.
std::unique_ptr<TTevraTipPanel> TMasterForm::TipPanel(ui::Window* page, const ui::Rect& r,
                                                      const std::string& text) {
  auto tip = std::make_unique<TTevraTipPanel>(
      page, TTevraTipPanel::CreateArgs{.bounds = r,
                                       .caption = text,
                                       .color = components::LightFaceColor(),
                                       .fontColor = components::clGrayText,
                                       .vertCenter = true});
  tip->Frame().SetLines(components::flLeft | components::flTop | components::flRight |
                        components::flBottom);
  tip->Frame().SetColor(components::clGrayText);
  return tip;
}

void TMasterForm::BuildPages() {
  // Pages are added in kPageCaptions order and then fetched by the k*Page indexes, so both must
  // list the pages in the same order.
  for (const char* caption : kPageCaptions) WizardControl->AddPage(caption);
  BuildWelcomePage(WizardControl->Page(kWelcomePage));
  BuildBeforeInstallPage(WizardControl->Page(kBeforeInstallPage));
  BuildMethodPage(WizardControl->Page(kMethodPage));
  BuildCommonPathPage(WizardControl->Page(kCommonPathPage));
  BuildFindCommonPathPage(WizardControl->Page(kFindCommonPathPage));
  BuildUserPathPage(WizardControl->Page(kUserPathPage));
  BuildBasesPage(WizardControl->Page(kBasesPage));
  BuildIconsPage(WizardControl->Page(kIconsPage));
  BuildProgramFolderPage(WizardControl->Page(kProgramFolderPage));
  BuildUserInfoPage(WizardControl->Page(kUserInfoPage));
  BuildInstalledPage(WizardControl->Page(kInstalledPage));
  BuildSummaryPage(WizardControl->Page(kSummaryPage));
}

void TMasterForm::BuildWelcomePage(ui::Window* page) {
  WelcomeImage = std::make_unique<ui::Image>(page, ui::Image::CreateArgs{.bounds = {kLeft, 14, 32, 32}});
  WelcomeImage->LoadIconResource("MAINICON");
  AddText(page, {56, 14, 325, 16}, "Добро пожаловать в программу установки", true);
  // ShowValues replaces the '%s' text with welcomeProgramName. Accelerator marks are off, so an &
  // in the name shows as it is.
  WelcomeProgramNameLabel = std::make_unique<ui::Label>(
      page, ui::Label::CreateArgs{.bounds = {56, 32, 325, 16},
                                  .text = "'%s'",
                                  .font = ui::FontSpec{.bold = true},
                                  .showAccelChar = false});
  AddText(page, {kLeft, 70, kWidth, 70},
       "Программа установки будет направлять Ваши действия при установке продукта: задаст все "
       "необходимые вопросы, определит параметры установки и подберет оптимальный способ "
       "размещения данных.");
  // Grey hint at the foot of the page: 252 + 32 = 284, inside the 297-high page.
  AddText(page, {kLeft, 252, kWidth, 32},
       "Для запуска процесса установки нажмите кнопку 'Дальше' или клавишу <Enter>", false, true);
}

void TMasterForm::BuildBeforeInstallPage(ui::Window* page) {
  AddText(page, {kLeft, 12, kWidth, 16}, "Перед установкой, ознакомьтесь с возможностями программы",
       true);
  // A read-only memo that doesn't take Enter. ShowValues fills it with CR LF text and puts the
  // caret back at the start.
  BeforeInstallTextLabel = std::make_unique<ui::Memo>(
      page, ui::Memo::CreateArgs{.bounds = {kLeft, 36, kWidth, 249},
                                 .readOnly = true,
                                 .wantReturns = false});
}

void TMasterForm::BuildMethodPage(ui::Window* page) {
  AddText(page, {kLeft, 12, kWidth, 16}, "Выберите вариант установки...", true);
  AddText(page, {kLeft, 36, kWidth, 30},
       "Установка программы может быть выполнена в нескольких вариантах: ");
  // methods and buttons pair up by index: button i sets methods[i], and only the first, kFull,
  // starts checked.
  const SetupMethod methods[] = {SetupMethod::kFull, SetupMethod::kCommonOnly,
                                 SetupMethod::kUserOnly};
  std::unique_ptr<ui::RadioButton>* buttons[] = {&FullSetupRadioButton, &OnlyCommonSetupRadioButton,
                                                 &OnlyUserSetupRadioButton};
  for (int i = 0; i < 3; ++i) {
    // The buttons sit at y 70, 92 and 114, 22 apart. Each click passes its own method, captured by
    // value, to model_.SetMethod.
    const SetupMethod m = methods[i];
    *buttons[i] = std::make_unique<ui::RadioButton>(
        page, ui::RadioButton::CreateArgs{.bounds = {24, 70 + 22 * i, 345, 18},
                                          .text = MethodCaption(m),
                                          .checked = i == 0});
    // The description is shown below, never as a tool tip.
    (*buttons[i])->SetHint(MethodHint(m), false);
    (*buttons[i])->OnClick = [this, m] { model_.SetMethod(m); };
  }
  // The description box spans y 144 to 285, the same bottom as the memo on the page before (36 +
  // 249).
  InstallMethodGroupBox = std::make_unique<TTevraGroupBox>(
      page, components::TTevraGroupBox::CreateArgs{.bounds = {kLeft, 144, kWidth, 141},
                                                    .caption = "Описание варианта",
                                                    .roundedFrame = true,
                                                    .color = components::LightFaceColor()});
  // The label sits inside the box's display rectangle with 10 pixels on each side and 8 above and
  // below; kWrapSlack more comes off its width.
  const RECT r = InstallMethodGroupBox->DisplayRect();
  InstallMethodInfoLabel = std::make_unique<ui::Label>(
      InstallMethodGroupBox.get(),
      ui::Label::CreateArgs{.bounds = {r.left + 10, r.top + 8, r.right - r.left - 20 - kWrapSlack,
                                       r.bottom - r.top - 16},
                            .wordWrap = true,
                            .showAccelChar = false});
}

void TMasterForm::BuildCommonPathPage(ui::Window* page) {
  AddText(page, {kLeft, 12, kWidth, 16}, "Выбор папки для установки общего раздела", true);
  AddText(page, {kLeft, 36, kWidth, 30},
       "Вам следует указать папку, куда необходимо установить файлы общего раздела программы.");
  PathBox(page, 80, "Папка общего раздела", &CommonPathGroupBox, &CommonPathEdit, &SelectCommonPath,
          "Выбор папки общего раздела [Ins]");
  // Each change stores the edit's text in the model by plain assignment; no model method runs.
  CommonPathEdit->OnChange = [this] { model_.values.commonPath = CommonPathEdit->Text(); };
  // Browse starts from what the edit holds and puts the chosen folder back into it; with an empty
  // function the button does nothing.
  SelectCommonPath->OnClick = [this] { Browse(CommonPathEdit.get(), BrowseCommonPath); };
}

void TMasterForm::BuildFindCommonPathPage(ui::Window* page) {
  AddText(page, {kLeft, 12, kWidth, 16}, "Указание пути к общему разделу", true);
  AddText(page, {kLeft, 36, kWidth, 30},
       "Для установки пользовательского раздела программе установки необходимо знать, где "
       "располагается общий раздел.");
  // The tip fills the space between the intro text, which ends at 66, and the path box at 168: 76
  // + 80 = 156.
  CommonPathTevraTipPanel = TipPanel(
      page, {kLeft, 76, kWidth, 80},
      "В качестве пути к общему разделу надо указать каталог, в который ранее выполнялась "
      "установка программы (например, f:\\program files\\tevra-soft\\tarnel; c:\\tevra и "
      "подобное)...");
  PathBox(page, 168, "Путь к общему разделу", &SelectCommonPathGroupBox, &SelectCommonPathEdit,
          &SelectCommonPathBtn, "Поиск общего раздела [Ins]");
  SelectCommonPathEdit->OnChange = [this] {
    model_.values.selectCommonPath = SelectCommonPathEdit->Text();
  };
  SelectCommonPathBtn->OnClick = [this] { Browse(SelectCommonPathEdit.get(), FindCommonPart); };
}

void TMasterForm::BuildUserPathPage(ui::Window* page) {
  AddText(page, {kLeft, 12, kWidth, 16}, "Выбор папки для установки пользовательского раздела", true);
  AddText(page, {kLeft, 36, kWidth, 30},
       "Вам следует указать папку, куда необходимо установить файлы пользовательского раздела "
       "программы.");
  UserPathTevraTipPanel = TipPanel(page, {kLeft, 76, kWidth, 80},
           "Если общий раздел располагается на этом компьютере, то в качестве пути рекомендуется "
           "выбирать каталог, вложенный в общий раздел. В этом варианте будет удобно "
           "устанавливать дополнительные пользовательские места.");
  PathBox(page, 168, "Папка пользовательского раздела", &UserPathGroupBox, &UserPathEdit,
          &SelectUserPathBtn, "Выбор папки пользовательского раздела [Ins]");
  UserPathEdit->OnChange = [this] { model_.values.userPath = UserPathEdit->Text(); };
  SelectUserPathBtn->OnClick = [this] { Browse(UserPathEdit.get(), BrowseUserPath); };
}

void TMasterForm::BuildBasesPage(ui::Window* page) {
  AddText(page, {kLeft, 12, kWidth, 16}, "Выбор папки для установки квартальных баз данных", true);
  AddText(page, {kLeft, 36, kWidth, 30},
       "Файлы квартальных баз данных занимают достаточно много места - примерно по 200 Мб на "
       "один квартал.");
  AddText(page, {kLeft, 72, kWidth, 44},
       "Квартальные базы данных можно скопировать на жесткий диск Вашего компьютера. Это "
       "значительно ускорит работу программы, но потребует дополнительного дискового "
       "пространства. ");
  AddText(page, {kLeft, 122, kWidth, 44},
       "Можно оставить базы данных на компакт-диске. Это потребует минимального места на диске, "
       "однако Вам потребуется установленный компакт-диск при работе с программой.");
  ZevInstallBasesRadioButton = std::make_unique<ui::RadioButton>(
      page, ui::RadioButton::CreateArgs{.bounds = {24, 178, 345, 18},
                                        .text = "Установить базы данных на компьютер"});
  ZevStoreOnCDRadioButton = std::make_unique<ui::RadioButton>(
      page, ui::RadioButton::CreateArgs{.bounds = {24, 200, 345, 18},
                                        .text = "Оставить базы данных на компакт-диске",
                                        .checked = true});
  // Both radio buttons only assign installBases, so they call ShowValues themselves to bring the
  // pair into line.
  ZevInstallBasesRadioButton->OnClick = [this] {
    model_.values.installBases = true;
    ShowValues();
  };
  ZevStoreOnCDRadioButton->OnClick = [this] {
    model_.values.installBases = false;
    ShowValues();
  };
}

void TMasterForm::BuildIconsPage(ui::Window* page) {
  AddText(page, {kLeft, 12, kWidth, 16}, "Создание значков для запуска программы", true);
  AddText(page, {kLeft, 36, kWidth, 30},
       "Определите необходимость создания значков для запуска программы.");
  // Both boxes start checked, and the & in each text marks its shortcut letter.
  CreateProgramFolderCheckBox = std::make_unique<ui::CheckBox>(
      page, ui::CheckBox::CreateArgs{.bounds = {24, 76, 345, 18},
                                     .text = "Создать значки для запуска в папке '&Программы'",
                                     .checked = true});
  CreateDesktopShortCutCheckBox = std::make_unique<ui::CheckBox>(
      page, ui::CheckBox::CreateArgs{.bounds = {24, 100, 345, 18},
                                     .text = "Создать ярлыки запуска на &рабочем столе",
                                     .checked = true});
  CreateProgramFolderCheckBox->OnClick = [this] {
    model_.values.createProgramFolder = CreateProgramFolderCheckBox->Checked();
  };
  CreateDesktopShortCutCheckBox->OnClick = [this] {
    model_.values.createDesktopShortCut = CreateDesktopShortCutCheckBox->Checked();
  };
}

void TMasterForm::BuildProgramFolderPage(ui::Window* page) {
  AddText(page, {kLeft, 12, kWidth, 16}, "Выбор папки для программы", true);
  AddText(page, {kLeft, 36, kWidth, 44},
       "Программа установки добавит значки программ в указанную ниже папку. Введите имя папки "
       "для значков или выберите его из уже существующих.");
  // accel is true, so the & in this label marks a shortcut letter.
  AddText(page, {kLeft, 84, 233, 14}, "&Папка для программы", false, false, true);
  ProgramFolderNameEdit =
      std::make_unique<ui::Edit>(page, ui::Edit::CreateArgs{.bounds = {kLeft, 100, 233, 21}});
  SetDefaultProgramFolderBtn = std::make_unique<ui::Button>(
      page, ui::Button::CreateArgs{.bounds = {kLeft + 240, 98, 97, 24},
                                   .text = "По умолчанию",
                                   .hint = "Установить наименование по умолчанию [Ins]"});
  AddText(page, {kLeft, 134, 233, 14}, "&Существующие папки", false, false, true);
  // Owner-drawn with variable height: OnMeasureItem sets each row's height and DrawFolderItem
  // paints it. The list is not a tab stop.
  ProgramFolderListBox = std::make_unique<ui::ListBox>(
      page, ui::ListBox::CreateArgs{.bounds = {kLeft, 150, 337, 121},
                                    .ownerDrawVariable = true,
                                    .tabStop = false});
  ProgramFolderListBox->OnMeasureItem = [](MEASUREITEMSTRUCT& item) {
    // The list's item height (16) and two pixels of air.
    item.itemHeight = 16 + 2;
  };
  ProgramFolderListBox->OnDrawItem = [this](const DRAWITEMSTRUCT& item) { DrawFolderItem(item); };
  ProgramFolderListBox->OnChange = [this] {
    // Picking a row hands its index to model_.PickProgramFolder.
    model_.PickProgramFolder(ProgramFolderListBox->ItemIndex());
  };
  ProgramFolderNameEdit->OnChange = [this] {
    model_.values.programFolderName = ProgramFolderNameEdit->Text();
    // The default button's enabled state is rechecked on every change of the name, not only when
    // ShowValues runs.
    SetDefaultProgramFolderBtn->SetEnabled(model_.DefaultProgramFolderEnabled());
  };
  SetDefaultProgramFolderBtn->OnClick = [this] { model_.SetDefaultProgramFolder(); };
}

void TMasterForm::BuildUserInfoPage(ui::Window* page) {
  AddText(page, {kLeft, 12, kWidth, 16}, "Укажите сведения о пользователе", true);
  AddText(page, {kLeft, 36, kWidth, 44},
       "Введите имя пользователя и наименование организации. Эти сведения будут использоваться "
       "при создании имени входа в систему.");
  AddText(page, {kLeft, 88, kWidth, 14}, "&Фамилия и имя", false, false, true);
  UserNameEdit = std::make_unique<ui::Edit>(page, ui::Edit::CreateArgs{.bounds = {kLeft, 104, kWidth, 21}});
  AddText(page, {kLeft, 138, kWidth, 14}, "&Наименование организации", false, false, true);
  OrganizationNameEdit =
      std::make_unique<ui::Edit>(page, ui::Edit::CreateArgs{.bounds = {kLeft, 154, kWidth, 21}});
  UserNameEdit->OnChange = [this] { model_.values.userName = UserNameEdit->Text(); };
  OrganizationNameEdit->OnChange = [this] {
    model_.values.organizationName = OrganizationNameEdit->Text();
  };
}

void TMasterForm::BuildInstalledPage(ui::Window* page) {
  AddText(page, {kLeft, 12, kWidth, 16}, "Обнаружена уже установленная программа !", true);
  AddText(page, {kLeft, 38, kWidth, 16}, "Внимание !", true);
  ProgExistsLabel = std::make_unique<ui::Label>(
      page, ui::Label::CreateArgs{.bounds = {kLeft, 56, kWidth - kWrapSlack, 44},
                                  .wordWrap = true,
                                  .showAccelChar = false});
  AddText(page, {kLeft, 106, kWidth, 58},
       "При повторной установке файлов в тот же раздел ВСЕ существующие файлы программы будут "
       "перезаписаны (заменены на новые) и имеющиеся в них данные в них будут безвозвратно "
       "утеряны.");
  AddText(page, {kLeft, 170, kWidth, 30},
       "Если Вы все-таки хотите переустановить файлы программы заново, отметьте галочку и "
       "нажмите кнопку «Дальше»");
  OverwriteCheckBox = std::make_unique<ui::CheckBox>(
      page, ui::CheckBox::CreateArgs{.bounds = {kLeft, 214, kWidth, 18},
                                     .text = "Да, я хочу перезаписать файлы старой программы"});
  // Unlike the other check boxes, this one goes through a model method instead of assigning a
  // field.
  OverwriteCheckBox->OnClick = [this] { model_.SetOverwrite(OverwriteCheckBox->Checked()); };
}

void TMasterForm::BuildSummaryPage(ui::Window* page) {
  AddText(page, {kLeft, 12, kWidth, 16}, "Проверьте перед копированием", true);
  AddText(page, {kLeft, 36, kWidth, 44},
       "Все готово, чтобы начать копирование файлов программы. Чтобы изменить значения "
       "параметров, нажмите кнопку 'Назад'. Чтобы начать копирование, нажмите кнопку 'Готово'.",
       false, true);
  AddText(page, {kLeft, 86, kWidth, 14}, "&Параметры установки:", false, false, true);
  // Read-only, scrolling both ways and not taking Enter; ShowValues fills it with the summary
  // lines.
  ResultMemo = std::make_unique<ui::Memo>(
      page, ui::Memo::CreateArgs{.bounds = {kLeft, 102, kWidth, 183},
                                 .readOnly = true,
                                 .vScroll = true,
                                 .hScroll = true,
                                 .wantReturns = false});
}

// ------------------------------------------------------------ the values

void TMasterForm::ShowValues() {
  // Copies every model value into its control. Each control is written only when it differs, so an
  // edit being typed in, whose OnChange has just stored its text, is not set again.
  const WizardValues& v = model_.values;
  auto setText = [](ui::Window* w, const std::string& text) {
    if (w->Text() != text) w->SetText(text);
  };
  const std::pair<ui::RadioButton*, SetupMethod> methods[] = {
      {FullSetupRadioButton.get(), SetupMethod::kFull},
      {OnlyCommonSetupRadioButton.get(), SetupMethod::kCommonOnly},
      {OnlyUserSetupRadioButton.get(), SetupMethod::kUserOnly}};
  for (const auto& [button, method] : methods) {
    const bool on = v.method == method;
    // The control keeps only the checked button of the group a tab stop
    // (so Tab and Enter pass over the others).
    if (button->Checked() != on) button->SetChecked(on);
  }
  setText(InstallMethodInfoLabel.get(), v.methodInfo);
  setText(WelcomeProgramNameLabel.get(), v.welcomeProgramName);
  // The memo gets CR LF line breaks, and its caret goes back to the start only when the text
  // actually changed.
  const std::string before = CrLf(v.beforeInstallText);
  if (BeforeInstallTextLabel->Text() != before) {
    BeforeInstallTextLabel->SetText(before);
    BeforeInstallTextLabel->SetCaret(0);
  }
  setText(CommonPathEdit.get(), v.commonPath);
  setText(SelectCommonPathEdit.get(), v.selectCommonPath);
  setText(UserPathEdit.get(), v.userPath);
  // Checking one button of the pair unchecks the other, so only the one matching installBases is
  // set. With installBases true and Install unchecked, Install gets checked.
  if (ZevInstallBasesRadioButton->Checked() != v.installBases) {
    (v.installBases ? ZevInstallBasesRadioButton : ZevStoreOnCDRadioButton)->SetChecked(true);
  }
  // These three are set on every call, without the compare the other controls use.
  CreateProgramFolderCheckBox->SetChecked(v.createProgramFolder);
  CreateDesktopShortCutCheckBox->SetChecked(v.createDesktopShortCut);
  CreateDesktopShortCutCheckBox->SetVisible(v.desktopShortCutVisible);

  setText(ProgramFolderNameEdit.get(), v.programFolderName);
  SetDefaultProgramFolderBtn->SetEnabled(model_.DefaultProgramFolderEnabled());
  // The list is rebuilt only when its items differ from v.programFolders, compared in order;
  // otherwise it is left as it is.
  std::vector<std::string> items;
  for (int i = 0; i < ProgramFolderListBox->Count(); ++i) items.push_back(ProgramFolderListBox->Item(i));
  if (items != v.programFolders) {
    ProgramFolderListBox->Clear();
    for (const std::string& name : v.programFolders) ProgramFolderListBox->Add(name);
  }
  // The selection is compared after any rebuild, so a cleared list gets its index back.
  if (ProgramFolderListBox->ItemIndex() != v.programFolderIndex) {
    ProgramFolderListBox->SetItemIndex(v.programFolderIndex);
  }
  ProgramFolderListBox->SetEnabled(v.programFolderListEnabled);

  setText(UserNameEdit.get(), v.userName);
  setText(OrganizationNameEdit.get(), v.organizationName);
  setText(ProgExistsLabel.get(), v.progExistsText);
  OverwriteCheckBox->SetChecked(v.overwrite);
  NextBtn->SetEnabled(v.nextEnabled);

  std::string summary;
  // Lines are joined with CR LF, with none after the last: {"a", "b"} gives "a\r\nb", and an empty
  // list gives an empty text.
  for (size_t i = 0; i < v.summary.size(); ++i) summary += (i ? "\r\n" : "") + v.summary[i];
  if (ResultMemo->Text() != summary) {
    ResultMemo->SetText(summary);
    ResultMemo->SetCaret(0);
  }
}

// Only five fields can take the focus; any other value falls through the switch and nothing
// happens.
void TMasterForm::FocusField(WizardField field) {
  switch (field) {
    case WizardField::kCommonPathEdit: CommonPathEdit->Focus(); break;
    case WizardField::kSelectCommonPathEdit: SelectCommonPathEdit->Focus(); break;
    case WizardField::kUserPathEdit: UserPathEdit->Focus(); break;
    case WizardField::kProgramFolderNameEdit: ProgramFolderNameEdit->Focus(); break;
    case WizardField::kUserNameEdit: UserNameEdit->Focus(); break;
  }
}

// The browse function gets the edit's text as its starting path. The edit receives the new path
// only when the function returns true.
void TMasterForm::Browse(ui::Edit* edit, const std::function<bool(std::string*)>& browse) {
  if (!browse) return;
  std::string path = edit->Text();
  if (browse(&path)) edit->SetText(path);
}

// Paints one row of the owner-drawn folder list: background, folder picture, name and focus
// rectangle.
void TMasterForm::DrawFolderItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  ::FillRect(dc, &r, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // itemID is -1 when the list is empty but has the focus; then only the background and the focus
  // rectangle are drawn.
  if (item.itemID != static_cast<UINT>(-1)) {
    if (folderImages_) ImageList_Draw(folderImages_, 0, dc, r.left + 4, r.top, ILD_TRANSPARENT);
    const std::wstring name = base::Wide(ProgramFolderListBox->Item(static_cast<int>(item.itemID)));
    // The name starts after the picture: 4 of indent + 16 of image + 4 of gap gives r.left + 24.
    RECT text{r.left + 16 + 8, r.top, r.right, r.bottom};
    // The font, background mode and text colour are changed for this row and restored after the
    // text is drawn.
    HGDIOBJ oldFont = ::SelectObject(dc, ProgramFolderListBox->Font());
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    // A disabled list shows grey text even on the selected row; otherwise a selected row uses the
    // highlight text colour. DT_NOPREFIX shows an & in a folder name as it is, and DT_END_ELLIPSIS
    // cuts a long name with an ellipsis.
    const COLORREF oldColor = ::SetTextColor(
        dc, ::GetSysColor((item.itemState & ODS_DISABLED) ? COLOR_GRAYTEXT
                          : selected                       ? COLOR_HIGHLIGHTTEXT
                                                           : COLOR_WINDOWTEXT));
    ::DrawTextW(dc, name.c_str(), -1, &text,
                DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS | DT_NOPREFIX | DT_NOCLIP | DT_END_ELLIPSIS);
    ::SetTextColor(dc, oldColor);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldFont);
  }
  // The focus rectangle goes on last, over the finished row.
  if (item.itemState & ODS_FOCUS) ::DrawFocusRect(dc, &r);
}

// ------------------------------------------------------ buttons and keys

bool TMasterForm::OnLastPage() const {
  // With N pages, the last one has index N - 1.
  return WizardControl->PageIndex() == WizardControl->PageCount() - 1;
}

// Recomputes the buttons and the window caption for the page now shown. It runs after every page
// change and once after the first page.
void TMasterForm::UpdateButtons() {
  const int index = WizardControl->PageIndex();
  // A button about to be hidden gives the focus up first, so that it does
  // not pass it on as Tab would (selecting all of a memo's text).
  const HWND focus = ::GetFocus();
  if (focus == PrevBtn->Handle() || focus == NextBtn->Handle()) ::SetFocus(WizardControl->Handle());
  // Back is hidden on the first page and Next on the last; on the last page Cancel becomes the
  // finish button.
  PrevBtn->SetVisible(index > 0);
  NextBtn->SetVisible(!OnLastPage());
  if (!OnLastPage()) {
    CancelBtn->SetText("Отмена");
    CancelBtn->SetHint("Прервать установку [Esc]");
  } else {
    CancelBtn->SetText("Готово");
    CancelBtn->SetHint("Начать копирование файлов [Enter]");
  }
  // The window's caption follows the caption of the page shown.
  if (TWizardPage* page = WizardControl->ActivePage()) SetText(page->Caption());
  // The first control of the page shown that Tab would reach.
  components::FocusNextOrPress(this, nullptr, nullptr);
}

// Cancel and finish share one button. On the last page it finishes; elsewhere the owner decides
// through OnCloseRequest, and with no handler set the click does nothing.
void TMasterForm::CancelOrFinish() {
  if (OnLastPage()) {
    Finish();
  } else if (OnCloseRequest) {
    OnCloseRequest();
  }
}

// If model_.Finish refuses, the wizard stays open on the last page.
void TMasterForm::Finish() {
  if (!model_.Finish()) return;
  // Set before Close so that CloseQuery lets this close through instead of passing it to the
  // owner.
  finishing_ = true;
  Close();
  if (OnFinished) OnFinished();
}

// Returns true only for the close that Finish starts. Any other close request goes to
// OnCloseRequest and is refused here.
bool TMasterForm::CloseQuery() {
  if (finishing_) return true;
  // The system menu, the title-bar button and Alt+F4: the main window
  // decides whether the setup ends.
  if (OnCloseRequest) OnCloseRequest();
  return false;
}

// Handles the wizard's keys ahead of the controls (keyPreview). Returning true means the key was
// used; false lets it go on.
bool TMasterForm::KeyDown(WORD vk, unsigned shift) {
  const bool ctrl = (shift & ui::kShiftCtrl) != 0, alt = (shift & ui::kShiftAlt) != 0;
  switch (vk) {
    // Enter without Ctrl or Alt (Shift is allowed). On the last page it presses the finish button;
    // elsewhere FocusNextOrPress gets the focused control and the Next button.
    case VK_RETURN:
      if (ctrl || alt) return false;
      if (OnLastPage()) {
        CancelBtn->Click();
      } else {
        components::FocusNextOrPress(this, ui::Window::FromHandle(::GetFocus()), NextBtn.get());
      }
      return true;
    case VK_ESCAPE:
      // Esc is ignored on the last page, where clicking CancelBtn would run CancelOrFinish and
      // finish the setup.
      if (ctrl || alt || OnLastPage()) return false;
      CancelBtn->Click();
      return true;
    // Ctrl+Tab goes to the next page and Ctrl+Shift+Tab to the previous one; with Alt held the key
    // is left alone.
    case VK_TAB:
      if (!ctrl || alt) return false;
      if (shift & ui::kShiftShift) {
        WizardControl->PreviousPage();
      } else {
        WizardControl->NextPage();
      }
      return true;
    case VK_INSERT: {
      // Ins with no modifier presses the button beside whichever of the four edits has the focus:
      // a browse button, or the default-name button for the program folder.
      if (shift != ui::kShiftNone) return false;
      const HWND focus = ::GetFocus();
      const std::pair<ui::Edit*, ui::Button*> fields[] = {
          {CommonPathEdit.get(), SelectCommonPath.get()},
          {SelectCommonPathEdit.get(), SelectCommonPathBtn.get()},
          {UserPathEdit.get(), SelectUserPathBtn.get()},
          {ProgramFolderNameEdit.get(), SetDefaultProgramFolderBtn.get()}};
      for (const auto& [edit, button] : fields) {
        if (focus != edit->Handle()) continue;
        button->Click();
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

// Draws a one-pixel grey frame just outside the page area, one pixel beyond each edge of
// WizardControl's bounds.
void TMasterForm::Paint(HDC dc, const RECT&) {
  const ui::Rect b = WizardControl->Bounds();
  const RECT frame{b.x - 1, b.y - 1, b.Right() + 1, b.Bottom() + 1};
  ::FrameRect(dc, &frame, ui::SolidBrush(ui::SysColor(COLOR_GRAYTEXT)));
}

// The log says when the wizard is first on screen: a timer set at its
// first paint comes through only once no window of the thread has any
// painting left to do.
constexpr UINT_PTR kOnScreenTimer = 0x5157;

LRESULT TMasterForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // Only the first WM_PAINT arms the timer, since onScreenTimer_ stays true afterwards. The paint
  // itself still goes on to the base class.
  if (msg == WM_PAINT && !onScreenTimer_) {
    onScreenTimer_ = true;
    ::SetTimer(Handle(), kOnScreenTimer, 0, nullptr);
  } else if (msg == WM_TIMER && wp == kOnScreenTimer) {
    ::KillTimer(Handle(), kOnScreenTimer);
    // The timer is killed at its first tick, so this line is written once and the message ends
    // here.
    log_.Line("wizard on screen");
    return 0;
  }
  return ui::Form::HandleMessage(msg, wp, lp);
}

// ------------------------------------------------------------ unattended

void TMasterForm::RunUnattended(const std::string& commonPath, const std::string& userPath) {
  // Each move goes through the page's checks; a refusal ends the run there.
  auto advance = [this] {
    // advance reports whether NextPage actually moved. A page whose check fails leaves PageIndex
    // unchanged, and the run stops there.
    const int before = WizardControl->PageIndex();
    WizardControl->NextPage();
    return WizardControl->PageIndex() != before;
  };
  // The run starts at the method page, skipping the welcome and before-install pages.
  WizardControl->SetPageIndex(kMethodPage);
  if (!advance()) return;
  // Each path is entered through its edit before the next advance, so the page's check sees it.
  CommonPathEdit->SetText(commonPath);
  if (!advance()) return;
  UserPathEdit->SetText(userPath);
  if (!advance()) return;
  // No program folder and no desktop shortcuts; ShowValues then brings the check boxes in line
  // with these values.
  model_.values.createProgramFolder = false;
  model_.values.createDesktopShortCut = false;
  ShowValues();
  if (!advance()) return;
  // Then straight to the summary page. CancelBtn->Click goes through CancelOrFinish, which
  // finishes only if this is the last page.
  WizardControl->SetPageIndex(kSummaryPage);
  CancelBtn->Click();
}

}  // namespace wizard
