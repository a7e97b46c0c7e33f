// AddNewUser on real files in a temporary tree, with the machine's name,
// mapped drives and ticks chosen by the test.
#include "postinstall/profile_list.h"

#include <gtest/gtest.h>

#include "base/ini.h"
#include "base/strings.h"
#include "base/testing/fault_env.h"
#include "base/testing/testing.h"
#include "postinstall/tests/test_support.h"

namespace postinstall {
namespace {

using testing_support::TempDir;

TEST(ProfileList, LoginsAndInitials) {
  struct {
    std::string name, login;
  } cases[] = {
      {"Главный Бухгалтер", "GB"},
      {"Щит Юг", "SY"},
      {"главный бухгалтер", "гб"},
      {"Иванов", "I"},
      {"Иванов ", "I"},
      {"Иван  Петров", "I P"},   // the second space passes through as it is
      {"Ёж Цапля Чиж Шмель Эхо Ящер", "ETTSEJ"},
      {"Ъ Ы Ь Й Х", "ЪЫЬJH"},   // hard sign, yery, soft sign have no initial
      {"John Smith 2", "JS2"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MakeLogin(c.name), c.login) << c.name;
  // Every upper-case letter of the alphabet in order, Ё after Е.
  std::string upper = "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
  std::string latin;
  for (char c : upper) latin += TransliterateInitial(c);
  EXPECT_EQ(latin, "ABVGDEEZZIJKLMNOPRSTUFHTTSSЪЫЬEYJ");
}

TEST(ProfileList, ComputerNameUpper) {
  TestMachine machine;
  machine.computer = "станция-я1";
  EXPECT_EQ(GetComputerNameUpper(machine), "СТАНЦИЯ-Я1");
  machine.computer = "";
  EXPECT_EQ(GetComputerNameUpper(machine), "");
}

TEST(ProfileList, UserIdIsNineteenDigits) {
  testing_support::FaultEnv env(base::Env::Default());
  env.nowLocal = 45356 + (7 * 3600 + 8 * 60 + 9) / 86400.0;  // 2024-03-05 07:08:09
  TestMachine machine;
  struct {
    std::deque<uint32_t> ticks;
    std::string id;
  } cases[] = {
      {{0x1234}, "2024030507080913330"},           // bytes swapped: 0x3412
      {{0xABCD0001}, "2024030507080925625"},       // low 16 bits only; 256 256 cut
      {{0, 0x0100, 7}, "2024030507080901179"},     // 0, 1, 1792 (0x0700) cut
      {{0xFFFF}, "2024030507080965535"},
  };
  for (const auto& c : cases) {
    machine.ticks = c.ticks;
    EXPECT_EQ(MakeUserID(env, machine), c.id);
  }
  machine.ticks = {0x1234};
  std::string real = MakeUserID(base::Env::Default(), machine);
  EXPECT_EQ(real.size(), 19u);
  EXPECT_EQ(real.find_first_not_of("0123456789"), std::string::npos) << real;
}

// A common folder with a profile list and a user folder, and the request.
struct Tree {
  TempDir dir;
  std::string common = dir / "Общая\\";
  std::string user = dir / "Пользователь\\";
  std::string request = dir / "work\\profiles.ini";

  explicit Tree(const std::string& list) {
    dir.Write("Общая\\Profiles\\Profiles.ini", list);
    dir.Write("Пользователь\\Bin\\x", "");
    Request(common, user, "Главный Бухгалтер");
  }
  void Request(const std::string& c, const std::string& u, const std::string& name) const {
    dir.Write("work\\profiles.ini", "[NewUser]\r\nCommonPath=" + c + "\r\nUserPath=" + u +
                                        "\r\nName=" + name + "\r\n");
  }
  std::string List() const { return dir.Read("Общая\\Profiles\\Profiles.ini"); }
  std::string Result(const std::string& key) const {
    return base::TIniFile(request, base::Env::Default()).ReadString("Results", key, "<none>");
  }
};

std::string UserSection(const std::string& id, const std::string& number,
                        const std::string& path, const std::string& computer) {
  return "[" + id + "]\r\nName=x\r\nNumber=" + number + "\r\nPath=" + path +
         "\r\nComputer=" + computer + "\r\n";
}

std::string Id(int n) {  // a 19-digit identifier
  std::string s = base::IntToStr(n);
  return "2020010101010" + std::string(6 - s.size(), '0') + s;
}

TEST(ProfileList, ExistingUserIsFound) {
  TestMachine machine;
  machine.computer = "ws-01";
  Tree s("");
  // Stored without the trailing backslash and in another letter case.
  std::string stored = base::AnsiUpperCase(base::ExcludeTrailingBackslash(s.user));
  std::string list = "[Common]\r\nx=1\r\n" + UserSection(Id(1), "01", s.dir / "other\\", "WS-01") +
                     UserSection(Id(2), "02", stored, "WS-01") +
                     UserSection(Id(3), "03", stored, "WS-01");
  s.dir.Write("Общая\\Profiles\\Profiles.ini", list);
  EXPECT_EQ(AddNewUser(s.request, base::Env::Default(), machine), 0);
  EXPECT_EQ(s.Result("Result"), "0");
  EXPECT_EQ(s.Result("UserID"), Id(2));
  EXPECT_EQ(s.Result("ErrorStr"), "");
  EXPECT_EQ(s.List(), list);  // untouched

  // The same folder registered from another computer is another user.
  machine.computer = "WS-02";
  EXPECT_EQ(AddNewUser(s.request, base::Env::Default(), machine), 0);
  std::string id = s.Result("UserID");
  EXPECT_NE(id, Id(2));
  base::TIniFile ini(s.common + "Profiles\\Profiles.ini", base::Env::Default());
  EXPECT_EQ(ini.ReadString(id, "Computer", ""), "WS-02");
  EXPECT_EQ(ini.ReadString(id, "Number", ""), "04");
}

TEST(ProfileList, NumberChoice) {
  auto users = [](std::initializer_list<std::string> numbers) {
    std::string out;
    int n = 100;
    for (const std::string& num : numbers) {
      out += "[" + Id(n++) + "]\r\n";
      if (num != "-") out += "Number=" + num + "\r\n";
      out += "Path=C:\\elsewhere\\\r\n";
    }
    return out;
  };
  std::string all99;
  for (int i = 1; i <= 99; ++i) all99 += "[" + Id(i) + "]\r\nNumber=" + base::IntToStr(i) + "\r\n";
  std::string upTo43;
  for (int i = 1; i <= 43; ++i) upTo43 += "[" + Id(i) + "]\r\nNumber=" + base::IntToStr(i) + "\r\n";

  struct {
    const char* what;
    std::string list;
    std::string number;
  } cases[] = {
      {"empty file", "", "01"},
      {"gap", users({"01", "02", "04"}), "03"},
      // Positions 1-4 numbered, position 5 without "Number" counts as 5.
      {"missing number", "[Common]\r\n" + users({"1", "2", "3", "4", "-"}), "06"},
      // Sections of other lengths shift positions: the user at position 2
      // has no number and takes 2; the bad number at position 3 takes 3.
      {"odd sections", "[A]\r\n[BB]\r\n" + users({"-", "zz", "01"}), "04"},
      {"all taken", all99, "100"},
      {"all and 100 taken", all99 + users({"100"}), "100"},
      {"300 is 44", upTo43 + users({"300"}), "45"},
      {"negative -255 is 1", users({"-255", "02"}), "03"},
      {"beyond int range", users({"4294967297"}), "01"},  // counts as its position 0
  };
  for (const auto& c : cases) {
    TestMachine machine;
    Tree s(c.list);
    ASSERT_EQ(AddNewUser(s.request, base::Env::Default(), machine), 0) << c.what << ": " << s.Result("ErrorStr");
    std::string id = s.Result("UserID");
    EXPECT_EQ(base::TIniFile(s.common + "Profiles\\Profiles.ini", base::Env::Default()).ReadString(id, "Number", ""),
              c.number)
        << c.what;
  }
}

TEST(ProfileList, NewUserSectionBytes) {
  testing_support::FaultEnv env(base::Env::Default());
  env.nowLocal = 45356 + (7 * 3600 + 8 * 60 + 9) / 86400.0;
  TestMachine machine;
  machine.computer = "бух-я";
  Tree s("[Common]\r\nVersion=1\r\n");
  // The user folder given relative-free but without its backslash.
  s.Request(s.common, base::ExcludeTrailingBackslash(s.user), "Главный Бухгалтер");
  ASSERT_EQ(AddNewUser(s.request, env, machine), 0);
  EXPECT_EQ(s.Result("UserID"), "2024030507080913330");
  EXPECT_EQ(s.List(),
            "[Common]\r\nVersion=1\r\n"
            "[2024030507080913330]\r\n"
            "Name=Главный Бухгалтер\r\n"
            "Number=01\r\n"
            "Login=GB\r\n"
            "Password=\r\n"
            "LoginDate=\r\n"
            "LoginTime=\r\n"
            "Path=" + s.user + "\r\n"
            "Enabled=1\r\n"
            "Computer=БУХ-Я\r\n");
}

TEST(ProfileList, NetworkFoldersHaveNoComputer) {
  TestMachine machine;
  Tree s("");
  // A UNC path given directly. Natively "\\" + "\tmp\..." is the same
  // folder; under Wine the "\\?\" prefix reaches a local folder by a path
  // that begins with two backslashes.
  bool drive = s.user.size() > 1 && s.user[1] == ':';
  std::string unc = drive ? "\\\\?\\" + s.user : "\\" + s.user;
  s.Request(s.common, unc, "Кассир");
  ASSERT_EQ(AddNewUser(s.request, base::Env::Default(), machine), 0) << s.Result("ErrorStr");
  base::TIniFile ini(s.common + "Profiles\\Profiles.ini", base::Env::Default());
  std::string id = s.Result("UserID");
  EXPECT_EQ(ini.ReadString(id, "Path", ""), unc);
  EXPECT_EQ(ini.ReadString(id, "Computer", "-"), "");

#ifdef _WIN32
  // A mapped network drive is stored in its network form (drive letters
  // exist only on Windows).
  ASSERT_TRUE(drive);
  machine.mapped[s.dir.Path()] = "\\\\server\\share\\";
  machine.ticks = {0x5678};  // another identifier than the first user's
  s.Request(s.common, s.user, "Кассир");
  ASSERT_EQ(AddNewUser(s.request, base::Env::Default(), machine), 0) << s.Result("ErrorStr");
  id = s.Result("UserID");
  EXPECT_EQ(ini.ReadString(id, "Path", ""), "\\\\server\\share\\Пользователь\\");
  EXPECT_EQ(ini.ReadString(id, "Computer", "-"), "");
#endif
}

TEST(ProfileList, Failures) {
  struct {
    std::string request;  // {C} common, {U} user, {M} missing folder
    std::string error;
  } cases[] = {
      {"[Other]\r\nName=x\r\n", "Отсутствуют данные о новом пользователе"},
      {"[newuser]\r\nUserPath={U}\r\nName=x\r\n", "Не указан путь к программам"},
      {"[NewUser]\r\nCommonPath={M}\r\nUserPath={U}\r\nName=x\r\n",
       "Указанный путь к программам не существует"},
      {"[NewUser]\r\nCommonPath={C}\r\nName=x\r\n",
       "Не указан путь к создаваемому пользовательскому каталогу"},
      {"[NewUser]\r\nCommonPath={C}\r\nUserPath={M}\r\nName=x\r\n",
       "Указанный путь к создаваемому пользовательскому каталогу не существует"},
      {"[NewUser]\r\nCommonPath={C}\r\nUserPath={U}\r\nName=\r\n",
       "Не указано имя создаваемого пользователя"},
      {"[NewUser]\r\nCommonPath={U}\r\nUserPath={U}\r\nName=x\r\n",
       "По указанному пути к программам отсутствует файл списка пользователей"},
  };
  for (const auto& c : cases) {
    TestMachine machine;
    Tree s("");
    std::string text = c.request;
    auto put = [&](const std::string& key, const std::string& value) {
      for (size_t p; (p = text.find(key)) != std::string::npos;) text.replace(p, key.size(), value);
    };
    put("{C}", s.common);
    put("{U}", s.user);
    put("{M}", s.dir / "missing\\");
    s.dir.Write("work\\profiles.ini", text);
    EXPECT_EQ(AddNewUser(s.request, base::Env::Default(), machine), -1) << c.error;
    EXPECT_EQ(s.Result("Result"), "-1");
    EXPECT_EQ(s.Result("UserID"), "");
    EXPECT_EQ(s.Result("ErrorStr"), c.error);
    EXPECT_EQ(s.List(), "");
    EXPECT_TRUE(machine.systemBoxes.empty());
  }
}

TEST(ProfileList, UnusableRequestAndUnwritableList) {
  TestMachine machine;
  Tree s("");
  EXPECT_EQ(AddNewUser(s.dir / "work\\none.ini", base::Env::Default(), machine), 0);
  EXPECT_FALSE(base::Env::Default().FileExists(s.dir / "work\\none.ini"));
  EXPECT_EQ(AddNewUser(s.dir / "work", base::Env::Default(), machine), 0);  // a folder
  EXPECT_EQ(machine.systemBoxes,
            std::vector<std::string>(2, "Не удалось произвести запись сведений о пользователе."));

  testing_support::FaultEnv env(base::Env::Default());
  env.Fail(testing_support::Op::kOpenWrite, "Profiles\\Profiles.ini")
      .Fail(testing_support::Op::kOpenShared, "Profiles\\Profiles.ini");
  EXPECT_EQ(AddNewUser(s.request, env, machine), -1);
  EXPECT_EQ(s.Result("ErrorStr"),
            "Нельзя произвести запись в  " + s.common + "Profiles\\Profiles.ini");
  EXPECT_EQ(s.Result("UserID"), "");
}

// The user list is hidden and the disk is full: the new user is not
// registered, and every user already in the list stays there.
TEST(ProfileList, FullDiskKeepsTheUserList) {
  TestMachine machine;
  const std::string list = "[Common]\r\nVersion=1\r\n" + UserSection(Id(1), "01", "C:\\U1\\", "WS-01");
  Tree s(list);
  const std::string path = s.common + "Profiles\\Profiles.ini";
  testing_support::FaultEnv env(base::Env::Default());
  ASSERT_TRUE(env.SetAttributes(path, base::kAttrHidden | base::kAttrSystem));
  env.DiskFull(0, "Profiles\\Profiles.ini");
  EXPECT_EQ(AddNewUser(s.request, env, machine), -1);
  EXPECT_EQ(s.Result("ErrorStr"), "Нельзя произвести запись в  " + path);
  EXPECT_EQ(s.List(), list);

  env.ClearFaults();
  ASSERT_EQ(AddNewUser(s.request, env, machine), 0) << s.Result("ErrorStr");
  EXPECT_EQ(s.List().substr(0, list.size()), list);
  EXPECT_EQ(base::TIniFile(path, env).ReadString(s.Result("UserID"), "Number", ""), "02");
  uint32_t attributes = 0;
  ASSERT_TRUE(env.GetAttributes(path, &attributes));
  EXPECT_EQ(attributes & (base::kAttrHidden | base::kAttrSystem),
            uint32_t(base::kAttrHidden | base::kAttrSystem));
}

}  // namespace
}  // namespace postinstall
