#include "control/tags/LetterStatistics.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace control {
namespace {

// Russian letter frequencies per thousand letters.
struct LetterFrequency {
    char32_t letter;
    double perThousand;
};
constexpr LetterFrequency RussianFrequencies[] = {
    {U'о', 110}, {U'е', 85}, {U'а', 80}, {U'и', 74}, {U'н', 67}, {U'т', 63}, {U'с', 55},
    {U'р', 47},  {U'в', 45}, {U'л', 44}, {U'к', 35}, {U'м', 32}, {U'д', 30}, {U'п', 28},
    {U'у', 26},  {U'я', 20}, {U'ы', 19}, {U'ь', 17}, {U'г', 17}, {U'з', 16}, {U'б', 16},
    {U'ч', 14},  {U'й', 12}, {U'х', 10}, {U'ж', 9},  {U'ш', 7},  {U'ю', 6},  {U'ц', 5},
    {U'щ', 4},   {U'э', 3},  {U'ф', 3},  {U'ё', 2},  {U'ъ', 0.5}};
// Greek letter frequencies per thousand letters, the accented vowels apart.
constexpr LetterFrequency GreekFrequencies[] = {
    {U'α', 100}, {U'ο', 85}, {U'ι', 75}, {U'ε', 70},  {U'τ', 80},  {U'σ', 45},
    {U'ς', 30},  {U'ν', 70}, {U'η', 45}, {U'υ', 35},  {U'ρ', 45},  {U'π', 40},
    {U'κ', 40},  {U'μ', 35}, {U'λ', 30}, {U'ω', 12},  {U'δ', 18},  {U'γ', 17},
    {U'χ', 12},  {U'θ', 12}, {U'φ', 8},  {U'β', 6},   {U'ξ', 4},   {U'ζ', 4},
    {U'ψ', 2},   {U'ά', 22}, {U'έ', 18}, {U'ί', 20},  {U'ό', 22},  {U'ή', 12},
    {U'ύ', 10},  {U'ώ', 8},  {U'ϊ', 1},  {U'ϋ', 0.5}, {U'ΐ', 0.3}, {U'ΰ', 0.2}};
// Letters of the Ukrainian, Belarusian, Serbian and Macedonian alphabets.
constexpr double OtherCyrillicPerThousand = 4;

// The most frequent characters of Chinese (both forms) and Japanese text, song titles and
// names above all.
constexpr std::u32string_view FrequentHanText =
    U"的一是不了人我在有他这中大来上个国到说们为子和你地出道也时年得就那要下以生会自着去之过家学"
    U"对可她里后小么心多天而能好都然没日于起还发成事只作当想看文无开手十用主行方又如前所本见经头面"
    U"公同三已老从动两长知民样现分将外但身些与高意进把法此实回二理美点月明其种声全工己话儿者向情部"
    U"正名定女问力机给等几很业最间新什打便位因重被走电四第门相次东政海口使教西再平真听世气信北少关"
    U"并内加化由却代军产入先山五太水万市眼体别处总才场师书比住员九笑性通目华报立马命张活难神数件安"
    U"表原车白应路期叫死常提感金何更反合放做系计或司利受光王果亲界及今京务制解各任至清物台象记边共"
    U"风战干接它许八特觉望直服毛林题建南度统色字请交爱让认算论百吃义科怎元社术结六功指思非流每青管"
    U"夫连远资队跟带花快条院变联言权往展该领传近留红治决周保达办运武半候七必城父强步完革深区即求品"
    U"士转量空甚众技轻程告江语英基派满式李息写呢识极令黄德收脸钱党倒未持取设始版双历越史商千片容研"
    U"像找友孩站广改议形委早房音火际则首单据导影失拿网香似斯专石若兵弟谁校读志飞观争究包组造落视济"
    U"喜离虽坏兴切妈阳雪雨云星夜梦歌唱曲乐恋泪伤忘别离醉酒春秋冬夏草叶树鸟鱼龙凤舞蝶月亮晴空海洋"
    U"河湖泉岛桥街城乡村故园红黄蓝绿紫黑灰银玉珠宝"
    // The commonest surnames, in both forms.
    U"王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏"
    U"吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛段雷侯龙史陶黎贺顾毛郝龚邵万钱严"
    U"武戴莫孔向汤張劉陳楊黃趙吳孫馬羅鄭謝韓馮鄧蕭蔣蘇呂盧鍾譚陸賈韋鄒賀顧龔萬錢嚴湯"
    U"這來個國說們為時過學對裡後麼沒於還發當無開見經頭動兩長樣現將與進實點種聲話兒問機給幾業間"
    U"電門東聽氣關內軍產萬體別處總場師書員華報馬張難數車應親務記邊風戰許覺題統請愛讓認論義術結"
    U"連遠資隊帶條變聯權該領傳紅決達辦運強區轉眾輕語滿寫識極黃臉錢黨設雙歷單據導網專誰讀飛觀爭組"
    U"視濟離雖壞興媽陽夢歌樂戀淚傷憶醉葉樹鳥魚龍鳳蝶島橋鄉藍綠銀寶倫鄧麗劉陳奕許嵩峰樹齊羅謝鋒"
    U"愛戀夢歌淚聲憶無謎幻燈飛鷹獸雲霧櫻絆輪廻響願祈翼瞳涙桜恋愛夢歌光風空星雪花月夜君僕私心世界"
    U"未来明日永遠奇跡物語少女天使魔法戦士約束記憶旅路旋律青春秘密運命黄昏宇宙銀河伝説";

// The most frequent syllables of Korean text, song titles and names above all.
constexpr std::u32string_view FrequentHangulText =
    U"이다는의가에고하지서기사리자도로대한수아우나을어보정인요라시여스주그국일해게전거구부만제성들"
    U"상동장세원오있없내니면를것마소식위유화신경무비모실생람음연말문개공영예금은와미계초선물심명트"
    U"드"
    U"터바파치타카차너저조호회후희히진집중절점별병복본봉분불빛빠랑노래날눈꽃봄름을겨울처럼으까터큼"
    U"같"
    U"했던할게줄좋싫안녕행복슬픔억추운약속원걸그녀너나우리당신사랑해요기다려줘보고싶어잘가헤어지"
    U"앨범노래하늘바람밤길꿈맘마음첫눈물웃음얼굴손"
    // The commonest surnames.
    U"김이박최정강조윤장임한오서신권황안송류전홍고문양손배백허유남심노하곽성차주우구민진나엄원채천"
    U"방공현함변염여추도소석선설마길연위표명기반라왕금옥육인맹제모탁국어은편용"
    U"발걸음시간오늘내일어제영원히함께혼자둘셋하나두세네다섯여섯일곱여덟아홉열백천만";

// Accented letters by language, lower case.
constexpr std::u32string_view LatinAlphabetsTable[] = {
    U"àâæçéèêëîïôœùûüÿ",     // French
    U"äöüß",                 // German
    U"áéíñóúü",              // Spanish
    U"áâãàçéêíóôõú",         // Portuguese
    U"àèéìíòóù",             // Italian
    U"éëïöüè",               // Dutch
    U"åäöé",                 // Swedish, Finnish
    U"æøåéó",                // Danish, Norwegian
    U"áðéíóúýþæö",           // Icelandic
    U"àçèéíïòóú",            // Catalan
    U"áäčďéěíĺľňóôŕřšťúůýž", // Czech, Slovak
    U"ąćęłńóśźż",            // Polish
    U"áéíóöőúüű",            // Hungarian
    U"ăâîșțşţ",              // Romanian
    U"čćđšž",                // Croatian, Slovenian, Bosnian, Serbian Latin
    U"çğıöşüâî",             // Turkish
    U"ąčęėįšųūž",            // Lithuanian
    U"āčēģīķļņšūž",          // Latvian
    U"äöõüšž\U0010FFF2",     // Estonian, õ inside words too
    U"áéíóú",                // Irish
};

} // namespace

double LetterStatistics::CyrillicCost(char32_t lowerLetter) {
    double perThousand = OtherCyrillicPerThousand;
    for (const LetterFrequency& row : RussianFrequencies)
        if (row.letter == lowerLetter)
            perThousand = row.perThousand;
    return 0.5 * -std::log(perThousand / 1000.0);
}

double LetterStatistics::GreekCost(char32_t lowerLetter) {
    double perThousand = 0.2;
    for (const LetterFrequency& row : GreekFrequencies)
        if (row.letter == lowerLetter)
            perThousand = row.perThousand;
    return 0.5 * -std::log(perThousand / 1000.0);
}

namespace {

std::vector<char32_t> SortedCharacters(std::u32string_view text) {
    std::vector<char32_t> characters(text.begin(), text.end());
    std::sort(characters.begin(), characters.end());
    characters.erase(std::unique(characters.begin(), characters.end()), characters.end());
    return characters;
}

} // namespace

bool LetterStatistics::IsFrequentHan(char32_t character) {
    static const std::vector<char32_t> frequent = SortedCharacters(FrequentHanText);
    return std::binary_search(frequent.begin(), frequent.end(), character);
}

bool LetterStatistics::IsFrequentHangul(char32_t character) {
    static const std::vector<char32_t> frequent = SortedCharacters(FrequentHangulText);
    return std::binary_search(frequent.begin(), frequent.end(), character);
}

const std::u32string_view* LetterStatistics::LatinAlphabets(size_t& count) {
    count = std::size(LatinAlphabetsTable);
    return LatinAlphabetsTable;
}

} // namespace control
