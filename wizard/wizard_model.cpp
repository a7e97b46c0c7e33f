#include "wizard/wizard_model.h"

#include "base/strings.h"
#include "base/text.h"
#include "wizard/program_folders.h"

namespace wizard {

const char* const kPageCaptions[kWizardPageCount] = {
    "Добро пожаловать",
    "Перед установкой...",
    "Вариант установки",
    "Выбор пути для установки общего раздела",
    "Путь к общему разделу",
    "Путь к пользовательскому разделу",
    "Путь к квартальным базам",
    "Создание значков",
    "Выбор папки для программы",
    "Сведения о пользователе",
    "Программа уже установлена",
    "Перед копированием",
};

const char* MethodCaption(SetupMethod m) {
  switch (m) {
    case SetupMethod::kFull: return "Полная установка";
    case SetupMethod::kCommonOnly: return "Установка только общего раздела";
    case SetupMethod::kUserOnly: return "Добавление пользовательского места";
  }
  return "";
}

const char* MethodHint(SetupMethod m) {
  switch (m) {
    case SetupMethod::kFull:
      return "Полная установка компонентов общего и пользовательского разделов. Этот вариант "
             "рекомендуется, если выполняется установка общего раздела, и сразу должно быть "
             "добавлено первое рабочее место.";
    case SetupMethod::kCommonOnly:
      return "Установка компонентов общего раздела, которые доступны всем пользователям "
             "программы: нормативно-справочная информация, журналы документов, формы печатных "
             "отчетов и служебная информация. После установки общего раздела можно добавлять к "
             "нему рабочие места.";
    case SetupMethod::kUserOnly:
      return "Установка персональных компонентов (личные данные и исполняемые файлы) в "
             "отдельный каталог. Этот вариант установки применяется, когда уже установлен общий "
             "раздел программы.";
  }
  return "";
}

namespace {

const char kIndent[] = "   ";

std::string YesNo(bool on) { return on ? "да" : "нет"; }

std::string WithoutAmpersands(std::string text) {
  std::erase(text, '&');
  return text;
}

bool HasSwitch(const std::vector<std::string>& params, const char* name) {
  for (const std::string& p : params) {
    if (base::SameText(p, name)) return true;
  }
  return false;
}

}  // namespace

WizardModel::WizardModel(base::TSetupRun& run, base::Env& env, base::MessageService& messages,
                         base::RunLog& log, SystemInfo& system)
    : run_(run), env_(env), messages_(messages), log_(log), system_(system) {}

void WizardModel::Create() {
  InitDefaults();
  InitPageTexts();
  FillProgramFolderList();
  Changed();
}

void WizardModel::InitDefaults() {
  const base::TSetupDescription& d = run_.SetupDescription;
  programsFolder_ = system_.ProgramsFolder();
  registeredOwner_ = system_.RegisteredOwner();
  registeredOrganization_ = system_.RegisteredOrganization();

  std::string folder = base::IncludeTrailingBackslash(d.DefaultFolder) + d.ProgramFolder;
  if (folder.empty()) folder = "tevra-soft";
  values.commonPath = "C:\\" + folder;
  values.programFolderName = d.ProgramFamilyName;
  programsFolder_ = base::IncludeTrailingBackslash(programsFolder_);
  values.userName = registeredOwner_;
  values.organizationName = registeredOrganization_;

  if (HasSwitch(run_.CommandLineParams, "-DisableProgramsShortCuts")) {
    values.createProgramFolder = false;
  }
  if (HasSwitch(run_.CommandLineParams, "-DisableDesktopShortCuts")) {
    values.createDesktopShortCut = false;
  }
  // An extended setup makes no desktop shortcut, whatever pages the method
  // shows (the icons page repeats this on every entry).
  if (d.ExtendedSetup) {
    values.createDesktopShortCut = false;
    values.desktopShortCutVisible = false;
  }
}

void WizardModel::InitPageTexts() {
  const base::TSetupDescription& d = run_.SetupDescription;
  values.welcomeProgramName = base::Format("'%s'", {d.Program});
  const std::string file = base::ExtractFilePath(run_.ProgramPath) + d.BeforeInstallTextFileName;
  values.beforeInstallText.clear();
  if (env_.FileExists(file) && !base::ReadFileToString(env_, file, &values.beforeInstallText)) {
    values.beforeInstallText.clear();
  }
  values.method = SetupMethod::kFull;
  values.methodInfo = MethodHint(SetupMethod::kFull);
}

void WizardModel::FillProgramFolderList() {
  values.programFolders = ProgramFolderNames(env_, programsFolder_);
  // With no Start-menu folder known the list stays empty but enabled.
  values.programFolderListEnabled = programsFolder_.empty() || !values.programFolders.empty();
  values.programFolderIndex = values.programFolders.empty() ? -1 : 0;
}

void WizardModel::Attach(WizardPageFlow& flow) {
  flow.OnChangingPage = [this](WizardPageFlow&, int page, bool forward, bool& allow) {
    ChangingPage(page, forward, allow);
  };
  flow.OnEnterPage = [this](WizardPageFlow&, int page, bool forward, bool& allow) {
    EnterPage(page, forward, allow);
  };
  flow.OnPageChanged = [this](WizardPageFlow& f) { PageChanged(f.PageIndex()); };
}

std::string WizardModel::EffectiveCommonPath() const {
  return base::IncludeTrailingBackslash(values.method == SetupMethod::kUserOnly
                                            ? values.selectCommonPath
                                            : values.commonPath);
}

bool WizardModel::Refuse(const std::string& message, WizardField field) {
  refusal_ = message;
  base::ShowError(messages_, message);
  if (OnFocusField) OnFocusField(field);
  return false;
}

void WizardModel::ChangingPage(int page, bool forward, bool& allow) {
  const PathCheckContext context{env_, run_.PackagePath, system_.DecimalSeparator()};
  std::string message;
  refusal_.clear();
  switch (page) {
    case kCommonPathPage:
      if (!forward) {
        RemoveCreatedFolders(env_, &commonCreated_);
        break;
      }
      message = CheckCommonPath(context, values.commonPath, &commonCreated_);
      if (!message.empty()) allow = Refuse(message, WizardField::kCommonPathEdit);
      break;
    case kFindCommonPathPage:
      if (!forward) break;
      message = CheckExistingCommonPath(env_, values.selectCommonPath);
      if (!message.empty()) allow = Refuse(message, WizardField::kSelectCommonPathEdit);
      break;
    case kUserPathPage:
      if (!forward) {
        RemoveCreatedFolders(env_, &userCreated_);
        break;
      }
      message = CheckUserPath(context, values.userPath, &userCreated_);
      if (!message.empty()) allow = Refuse(message, WizardField::kUserPathEdit);
      break;
    case kProgramFolderPage:
      if (forward) allow = CheckProgramFolderName();
      break;
    case kUserInfoPage:
      if (forward && base::Trim(values.userName).empty()) {
        allow = Refuse("Не указаны фамилия и имя пользователя", WizardField::kUserNameEdit);
      }
      break;
    case kInstalledPage:
      if (forward) {
        allow = values.overwrite;
        if (!allow) refusal_ = "OverwriteCheckBox is not ticked";
      } else {
        values.nextEnabled = true;
      }
      break;
    default:
      break;
  }
  if (!allow) {
    log_.Line(std::string("refused ") + kPageCaptions[page] + (refusal_.empty() ? "" : ": " + refusal_));
  }
  Changed();
}

bool WizardModel::CheckProgramFolderName() {
  const std::string& name = values.programFolderName;
  if (name.empty()) {
    return Refuse("Не указано имя папки для значков", WizardField::kProgramFolderNameEdit);
  }
  for (const std::string& existing : values.programFolders) {
    if (!base::AnsiSameText(existing, name)) continue;
    if (base::AskYesNo(messages_,
                       base::Format("Имя папки для значков '%s' уже используется. Обновить "
                                    "ссылки в ярлыках ?",
                                    {name}))) {
      return true;
    }
    if (OnFocusField) OnFocusField(WizardField::kProgramFolderNameEdit);
    return false;
  }
  return true;
}

void WizardModel::EnterPage(int page, bool forward, bool& allow) {
  switch (page) {
    case kBeforeInstallPage:
      allow = !values.beforeInstallText.empty();
      break;
    case kMethodPage:
      values.userPath.clear();
      break;
    case kCommonPathPage:
      allow = InstallCommon();
      break;
    case kFindCommonPathPage:
      allow = values.method == SetupMethod::kUserOnly;
      break;
    case kUserPathPage:
      allow = InstallUser();
      if (allow && forward) values.userPath = EffectiveCommonPath() + "Users\\NewUser";
      break;
    case kBasesPage:
      allow = base::QuarterlyBasesAvailable(run_, env_) && InstallCommon();
      break;
    case kIconsPage:
      allow = InstallUser();
      if (allow && run_.SetupDescription.ExtendedSetup) {
        values.createDesktopShortCut = false;
        values.desktopShortCutVisible = false;
      }
      break;
    case kProgramFolderPage:
      allow = InstallUser() && values.createProgramFolder;
      break;
    case kUserInfoPage:
      allow = InstallUser();
      break;
    case kInstalledPage:
      allow = forward && InstallCommon() &&
              ExistingInstallation(env_, EffectiveCommonPath(), run_.SetupDescription.ProgramID);
      if (allow) {
        values.progExistsText = base::Format(
            "В каталоге %s, куда Вы собираетесь установить общий раздел, обнаружена уже "
            "установленная ранее программа «%s».",
            {EffectiveCommonPath(), run_.SetupDescription.Program});
        values.overwrite = false;
        values.nextEnabled = false;
      }
      break;
    case kSummaryPage:
      if (forward) BuildSummary();
      break;
    default:
      break;
  }
  Changed();
}

void WizardModel::PageChanged(int page) {
  if (page >= 0 && page < kWizardPageCount) log_.Line(std::string("page ") + kPageCaptions[page]);
}

void WizardModel::SetMethod(SetupMethod method) {
  values.method = method;
  values.methodInfo = MethodHint(method);
  Changed();
}

void WizardModel::SetOverwrite(bool on) {
  values.overwrite = on;
  values.nextEnabled = on;
  Changed();
}

void WizardModel::PickProgramFolder(int index) {
  if (index < 0 || index >= static_cast<int>(values.programFolders.size())) return;
  values.programFolderIndex = index;
  values.programFolderName = values.programFolders[static_cast<size_t>(index)];
  Changed();
}

void WizardModel::SetDefaultProgramFolder() {
  values.programFolderName = run_.SetupDescription.ProgramFamilyName;
  Changed();
}

bool WizardModel::DefaultProgramFolderEnabled() const {
  return !base::AnsiSameText(values.programFolderName, run_.SetupDescription.ProgramFamilyName);
}

void WizardModel::BuildSummary() {
  std::vector<std::string>& s = values.summary;
  s.clear();
  s.push_back("Вариант установки:");
  s.push_back(kIndent + WithoutAmpersands(MethodCaption(values.method)));
  s.push_back("");
  if (InstallCommon()) {
    s.push_back("Путь к общему разделу:");
    s.push_back(kIndent + EffectiveCommonPath());
    s.push_back("");
    if (base::QuarterlyBasesAvailable(run_, env_)) {
      s.push_back("Квартальные базы данных:");
      s.push_back(values.installBases ? "   Устанавливаются на жесткий диск"
                                      : "   Остаются на компакт-диске");
      s.push_back("");
    }
  }
  if (InstallUser()) {
    s.push_back("Путь к пользовательскому разделу:");
    s.push_back(kIndent + values.userPath);
    s.push_back("");
    if (values.createProgramFolder) {
      s.push_back("Наименование папки для значков:");
      s.push_back(kIndent + values.programFolderName);
      s.push_back("");
    }
    s.push_back("Фамилия и имя пользователя:");
    s.push_back(kIndent + (values.organizationName.empty()
                               ? values.userName
                               : base::Format("%s [%s]",
                                              {values.userName, values.organizationName})));
    s.push_back("");
    s.push_back("Создание значков:");
    s.push_back(kIndent + base::Format("Создание значков для запуска в папке 'Программы': %s",
                                       {YesNo(values.createProgramFolder)}));
    s.push_back(kIndent + base::Format("Создание ярлыков запуска на рабочем столе: %s",
                                       {YesNo(values.createDesktopShortCut)}));
    s.push_back("");
  }
}

bool WizardModel::Finish() {
  if (InstallCommon() && !values.commonPath.empty()) {
    const std::string message = CheckCommonPartNotInUse(env_, values.commonPath);
    if (!message.empty()) {
      log_.Line("refused Finish: " + message);
      base::ShowError(messages_, message);
      return false;
    }
  }
  FillSetupAnswers();
  return true;
}

void WizardModel::FillSetupAnswers() {
  base::TSetupAnswers& a = run_.SetupAnswers;
  a = base::TSetupAnswers{};
  a.Prepared = true;
  a.CommonPath = EffectiveCommonPath();
  a.InstallCommon = InstallCommon();
  a.InstallUser = InstallUser();
  a.UserPath = values.userPath;
  a.CreateProgramFolder = values.createProgramFolder;
  a.CreateDesktopShortCut = values.createDesktopShortCut;
  a.UserName = values.userName;
  a.StoreBasesOnCD = !values.installBases;
  if (!values.programFolderName.empty()) {
    run_.SetupDescription.ProgramFamilyName = values.programFolderName;
  }
}

void WizardModel::Changed() {
  if (OnChanged) OnChanged();
}

}  // namespace wizard
