#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The cable catalogue, the reference tables of the heating calculation, the input defaults and
// the interface constants. Everything here is fixed for the life of the program.
namespace fervandix::config {

// ---------------------------------------------------------------------------------------------
// Cable families
// ---------------------------------------------------------------------------------------------

// Supply factor of the pipe power curves: (220/230)^2, the catalogue curves being given for 230 V
// and the heaters running at 220 V. Written out so that every build uses the same double.
inline constexpr double AC = 0.9149338374291116;

// One cable family: series code, Russian family mark and the conditions of use. The order of
// FAMILIES (KRL, KRM, KRN, KRP, KRT) is significant: selections and zone lists run in it.
struct Family {
    std::string_view code;
    std::string_view mark_ru;
    double max_exposure;  // highest exposure (steaming-out) temperature, °C
    double max_product;   // highest product temperature, °C
    bool product_cut_off; // curves give no value above max_product (KRN, KRP, KRT)
};

inline constexpr std::array<Family, 5> FAMILIES{{
    {"KRL", "ТЛКЛ", 90.0, 70.0, false},
    {"KRM", "ТЛКМ", 135.0, 110.0, false},
    {"KRN", "ТЛКН", 215.0, 135.0, true},
    {"KRP", "ТЛКП", 215.0, 150.0, true},
    {"KRT", "ТЛКТ", 250.0, 200.0, true},
}};

// Series code -> family mark, as FAMILIES lists them.
struct FamilyMark {
    std::string_view code;
    std::string_view mark;
};
inline constexpr std::array<FamilyMark, FAMILIES.size()> family_ru = [] {
    std::array<FamilyMark, FAMILIES.size()> marks{};
    for (std::size_t f = 0; f < FAMILIES.size(); ++f) {
        marks[f] = {FAMILIES[f].code, FAMILIES[f].mark_ru};
    }
    return marks;
}();

// The raised exposure temperatures the search tries when nothing else works, for a segment whose
// first admitted family is FAMILIES[f]: 1 °C above the exposure limit of that family and of each
// later family with a higher limit, so that every step hands the selection to the next family.
// A temperature no family admits is not tried.
struct ExposureChain {
    std::array<double, FAMILIES.size()> values{};
    std::size_t count = 0;

    constexpr std::span<const double> temperatures() const {
        return std::span<const double>(values.data(), count);
    }
};
inline constexpr double FORCED_EXPOSURE_STEP = 1.0;
inline constexpr std::array<ExposureChain, FAMILIES.size()> FORCED_EXPOSURE_CHAINS = [] {
    double highest = FAMILIES.front().max_exposure;
    for (const auto& family : FAMILIES) {
        highest = family.max_exposure > highest ? family.max_exposure : highest;
    }
    std::array<ExposureChain, FAMILIES.size()> chains{};
    for (std::size_t f = 0; f < FAMILIES.size(); ++f) {
        double last = FAMILIES[f].max_exposure;
        for (std::size_t g = f; g < FAMILIES.size(); ++g) {
            const double raised = FAMILIES[g].max_exposure + FORCED_EXPOSURE_STEP;
            if (raised > last && raised <= highest) {
                chains[f].values[chains[f].count++] = raised;
                last = raised;
            }
        }
    }
    return chains;
}();

// The chain of a family of FAMILIES (as find_family returns it).
inline std::span<const double> forced_exposure_chain(const Family& family) {
    return FORCED_EXPOSURE_CHAINS[static_cast<std::size_t>(&family - FAMILIES.data())]
        .temperatures();
}

// Series code -> project power -> distribution power (W/m).
struct PowerMapping {
    std::string_view code;
    int project;
    int distribution;
};
inline constexpr std::array<PowerMapping, 22> map_power{{
    {"KRL", 3, 11},  {"KRL", 5, 17},  {"KRL", 8, 26},  {"KRL", 10, 33}, {"KRL", 15, 50},
    {"KRL", 20, 66}, {"KRM", 10, 33}, {"KRM", 15, 50}, {"KRM", 20, 66}, {"KRN", 4, 13},
    {"KRN", 8, 26},  {"KRN", 12, 40}, {"KRN", 15, 50}, {"KRN", 20, 66}, {"KRP", 5, 17},
    {"KRP", 8, 26},  {"KRP", 15, 50}, {"KRP", 20, 66}, {"KRT", 5, 17},  {"KRT", 8, 26},
    {"KRT", 15, 50}, {"KRT", 20, 66},
}};

// The family of a series code (exact, upper-case code), or nullptr.
const Family* find_family(std::string_view code);

// Family mark of a series code ("KRL" -> "ТЛКЛ"), or nothing.
std::optional<std::string_view> family_mark(std::string_view code);

// Distribution power of a project power within a family (KRL, 10 -> 33), or nothing.
std::optional<int> distribution_power(std::string_view code, int project_power);

// ---------------------------------------------------------------------------------------------
// Power curves P(t) = a*t + b, W/m
// ---------------------------------------------------------------------------------------------

struct Line {
    double a;
    double b;
    // Kept as a separate product and sum (no fused multiply-add) so every build rounds alike.
    constexpr double at(double t) const { return a * t + b; }
};

// A line used while t < upper; the last band of a curve has upper = +infinity.
struct Band {
    double upper;
    Line line;
};

inline constexpr double NO_UPPER = std::numeric_limits<double>::infinity();

// The power curve of one project mark: selection bands, and the rating line where the rating
// differs from the selection (10KRM, 20KRM).
struct PowerCurve {
    std::string_view mark;
    std::string_view family;
    std::array<Band, 3> bands;
    std::size_t band_count;
    std::optional<Line> rating;

    constexpr const Line& selection_line(double t) const {
        for (std::size_t i = 0; i + 1 < band_count; ++i) {
            if (t < bands[i].upper) {
                return bands[i].line;
            }
        }
        return bands[band_count - 1].line;
    }
    constexpr Line rating_line(double t) const { return rating ? *rating : selection_line(t); }
};

// Every project mark, grouped by family in family order, ascending power within a family (the
// order in which the selection tries them).
inline constexpr std::array<PowerCurve, 22> POWER_CURVES{{
    {"3KRL",
     "KRL",
     {{{40.0, {-0.225, 12.0}}, {50.0, {-0.13, 8.2}}, {NO_UPPER, {-0.1133, 7.3665}}}},
     3,
     std::nullopt},
    {"5KRL",
     "KRL",
     {{{40.0, {-0.35, 19.0}}, {50.0, {-0.2, 13.0}}, {NO_UPPER, {-0.1333, 9.6667}}}},
     3,
     std::nullopt},
    {"8KRL", "KRL", {{{50.0, {-0.44, 29.0}}, {NO_UPPER, {-0.3, 22.0}}}}, 2, std::nullopt},
    {"10KRL", "KRL", {{{40.0, {-0.5625, 35.0}}, {NO_UPPER, {-0.4, 28.5}}}}, 2, std::nullopt},
    {"15KRL", "KRL", {{{NO_UPPER, {-0.48, 49.6}}}}, 1, std::nullopt},
    {"20KRL", "KRL", {{{NO_UPPER, {-0.7, 64.75}}}}, 1, std::nullopt},
    {"10KRM", "KRM", {{{NO_UPPER, {-0.311, 41.111111111111114}}}}, 1, Line{-0.15, 34.5}},
    {"15KRM", "KRM", {{{NO_UPPER, {-0.4, 54.0}}}}, 1, std::nullopt},
    {"20KRM", "KRM", {{{NO_UPPER, {-0.533, 69.33333333333333}}}}, 1, Line{-0.7, 73.0}},
    {"4KRN", "KRN", {{{NO_UPPER, {-0.0667, 13.0}}}}, 1, std::nullopt},
    {"8KRN", "KRN", {{{NO_UPPER, {-0.1185, 26.0}}}}, 1, std::nullopt},
    {"12KRN", "KRN", {{{NO_UPPER, {-0.163, 39.0}}}}, 1, std::nullopt},
    {"15KRN", "KRN", {{{NO_UPPER, {-0.2148, 50.0}}}}, 1, std::nullopt},
    {"20KRN", "KRN", {{{NO_UPPER, {-0.2296, 66.0}}}}, 1, std::nullopt},
    {"5KRP", "KRP", {{{NO_UPPER, {-0.0667, 16.0}}}}, 1, std::nullopt},
    {"8KRP", "KRP", {{{NO_UPPER, {-0.11, 25.5}}}}, 1, std::nullopt},
    {"15KRP", "KRP", {{{NO_UPPER, {-0.2067, 48.0}}}}, 1, std::nullopt},
    {"20KRP", "KRP", {{{NO_UPPER, {-0.2467, 67.0}}}}, 1, std::nullopt},
    {"5KRT", "KRT", {{{NO_UPPER, {-0.05, 16.0}}}}, 1, std::nullopt},
    {"8KRT", "KRT", {{{NO_UPPER, {-0.0825, 25.5}}}}, 1, std::nullopt},
    {"15KRT", "KRT", {{{NO_UPPER, {-0.155, 48.0}}}}, 1, std::nullopt},
    {"20KRT", "KRT", {{{NO_UPPER, {-0.185, 67.0}}}}, 1, std::nullopt},
}};

// The curve of a project mark (exact, upper-case mark), or nullptr.
const PowerCurve* find_power_curve(std::string_view mark);

// Where each family's curves stand in POWER_CURVES, in FAMILIES order, so that a selection walks
// its own family's curves without comparing family codes.
struct CurveRange {
    std::size_t first;
    std::size_t count;
};
inline constexpr std::array<CurveRange, FAMILIES.size()> FAMILY_CURVES = [] {
    std::array<CurveRange, FAMILIES.size()> ranges{};
    std::size_t next = 0;
    for (std::size_t f = 0; f < FAMILIES.size(); ++f) {
        ranges[f].first = next;
        while (next < POWER_CURVES.size() && POWER_CURVES[next].family == FAMILIES[f].code) {
            ++next;
        }
        ranges[f].count = next - ranges[f].first;
    }
    return ranges;
}();
// Every curve lies in its family's range only when the catalogue lists them grouped by family,
// in family order.
static_assert(FAMILY_CURVES.back().first + FAMILY_CURVES.back().count == POWER_CURVES.size(),
              "POWER_CURVES must be grouped by family in FAMILIES order");

// The curves of a family of FAMILIES (as find_family returns it), ascending power.
inline std::span<const PowerCurve> family_curves(const Family& family) {
    const CurveRange range = FAMILY_CURVES[static_cast<std::size_t>(&family - FAMILIES.data())];
    return std::span<const PowerCurve>(POWER_CURVES).subspan(range.first, range.count);
}

// ---------------------------------------------------------------------------------------------
// Start current and circuit lengths
// ---------------------------------------------------------------------------------------------

// Project mark -> starting current in A per metre of cable (16 / first entry of the len_min row).
struct StartCurrent {
    std::string_view mark;
    double amp_per_m;
};
inline constexpr std::array<StartCurrent, 22> START_CURRENT_PER_M{{
    {"3KRL", 0.1032258},    {"5KRL", 0.145454545}, {"8KRL", 0.228571429}, {"10KRL", 0.35555556},
    {"15KRL", 0.470588235}, {"20KRL", 0.64},       {"10KRM", 0.24615385}, {"15KRM", 0.25396825},
    {"20KRM", 0.34042553},  {"4KRN", 0.11034483},  {"8KRN", 0.17777777},  {"12KRN", 0.24615385},
    {"15KRN", 0.29090909},  {"20KRN", 0.4},        {"5KRP", 0.1230769},   {"8KRP", 0.16842105},
    {"15KRP", 0.2666667},   {"20KRP", 0.4},        {"5KRT", 0.1230769},   {"8KRT", 0.16842105},
    {"15KRT", 0.2666667},   {"20KRT", 0.4},
}};

std::optional<double> start_current_per_m(std::string_view mark);

// Short distribution mark -> [a, b, c, d] in metres: first circuit-length limit at -20 °C and
// +10 °C (a, b), second limit at -20 °C and +10 °C (c, d).
using LengthRow = std::array<double, 4>;
struct LengthLimits {
    std::string_view mark;
    LengthRow lengths;
};
inline constexpr std::array<LengthLimits, 26> len_min{{
    {"11ТЛКЛ", {155, 200, 200, 200}}, {"17ТЛКЛ", {110, 160, 160, 160}},
    {"26ТЛКЛ", {70, 110, 125, 125}},  {"33ТЛКЛ", {45, 65, 90, 110}},
    {"50ТЛКЛ", {34, 50, 75, 90}},     {"66ТЛКЛ", {25, 38, 60, 75}},
    {"33ТЛКМ", {65, 80, 115, 115}},   {"50ТЛКМ", {63, 63, 100, 100}},
    {"66ТЛКМ", {47, 47, 75, 95}},     {"13ТЛКН", {145, 170, 245, 245}},
    {"26ТЛКН", {90, 105, 175, 175}},  {"40ТЛКН", {65, 75, 140, 140}},
    {"50ТЛКН", {55, 60, 135, 135}},   {"66ТЛКН", {40, 45, 105, 105}},
    {"17ТЛКП", {130, 145, 230, 230}}, {"26ТЛКП", {95, 105, 180, 180}},
    {"50ТЛКП", {60, 65, 130, 130}},   {"66ТЛКП", {40, 45, 105, 110}},
    {"17ТЛКТ", {130, 145, 230, 230}}, {"26ТЛКТ", {95, 105, 180, 180}},
    {"50ТЛКТ", {60, 65, 130, 130}},   {"66ТЛКТ", {40, 45, 105, 110}},
    {"17ТЛКР", {130, 145, 230, 230}}, {"26ТЛКР", {95, 105, 180, 180}},
    {"50ТЛКР", {60, 65, 130, 130}},   {"66ТЛКР", {40, 45, 105, 110}},
}};

// The len_min row of a short distribution mark (exact match), or nothing.
std::optional<LengthRow> len_min_row(std::string_view mark);

// ---------------------------------------------------------------------------------------------
// Fitting allowances, breakers
// ---------------------------------------------------------------------------------------------

// Extra cable in metres per valve, per support and per flange.
struct Allowance {
    double per_valve;
    double per_support;
    double per_flange;
    constexpr bool operator==(const Allowance&) const = default;
};
struct AllowanceRow {
    double diameter_mm;
    Allowance allowance;
};
inline constexpr std::array<AllowanceRow, 31> ALLOWANCE_TABLE{{
    {13.5, {0.0, 0.0, 0.0}},    {14.0, {0.0, 0.0, 0.0}},    {16.0, {0.0, 0.0, 0.0}},
    {18.0, {0.0, 0.0, 0.0}},    {25.0, {0.3, 0.0, 0.3}},    {26.0, {0.3, 0.0, 0.3}},
    {32.0, {0.4, 0.2, 0.3}},    {38.0, {0.8, 0.7, 0.4}},    {42.0, {0.8, 0.7, 0.4}},
    {45.0, {0.8, 0.7, 0.4}},    {57.0, {0.8, 0.7, 0.4}},    {76.0, {0.9, 0.7, 0.4}},
    {89.0, {1.1, 0.7, 0.5}},    {108.0, {1.4, 0.8, 0.6}},   {114.0, {1.4, 0.8, 0.6}},
    {159.0, {2.1, 0.8, 0.6}},   {168.0, {2.1, 0.8, 0.6}},   {219.0, {2.8, 0.8, 1.0}},
    {259.0, {3.4, 0.8, 1.0}},   {273.0, {3.4, 0.8, 1.0}},   {325.0, {4.1, 1.2, 1.3}},
    {377.0, {4.5, 1.2, 1.3}},   {426.0, {5.1, 1.2, 1.3}},   {530.0, {6.4, 1.2, 1.5}},
    {630.0, {7.7, 1.5, 1.5}},   {720.0, {8.7, 2.0, 1.5}},   {830.0, {8.7, 2.0, 1.5}},
    {920.0, {12.3, 2.5, 2.7}},  {1020.0, {12.3, 2.5, 2.7}}, {1070.0, {12.3, 2.5, 2.7}},
    {1220.0, {14.7, 3.0, 3.1}},
}};

// The diameters of ALLOWANCE_TABLE, ascending.
inline constexpr std::array<double, ALLOWANCE_TABLE.size()> ALLOWANCE_KEYS = [] {
    std::array<double, ALLOWANCE_TABLE.size()> keys{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        keys[i] = ALLOWANCE_TABLE[i].diameter_mm;
    }
    return keys;
}();

// Rated breaker currents, A, ascending.
inline constexpr std::array<int, 29> BREAKER_NOMINALS{
    1,  2,  3,  4,   5,   6,   8,   10,  13,  16,   20,   25,   32,   35,  40,
    50, 63, 80, 100, 125, 160, 250, 400, 630, 1000, 1600, 2500, 4000, 6300};

// The control cabinet's circuit schedule: every heating circuit gets a residual-current device
// of this rating, in mA, as the installation rules for trace heating ask.
inline constexpr int CIRCUIT_RCD_MA = 30;
// Phase voltage of the cabinet's supply, V: the cable ratings are given at this voltage (the
// catalogue scales them from 230 V to it), so the phase currents use it too.
inline constexpr double CABINET_PHASE_VOLTAGE = 220.0;

// ---------------------------------------------------------------------------------------------
// Roof and drainage heating
// ---------------------------------------------------------------------------------------------

// Roofs are heated with two marks of POWER_CURVES: DEFAULT_MARK, and WIDE_PIPE_MARK for drainage
// whose widest pipe is at least ROOF_WIDE_PIPE_DIAMETER_MM.
inline constexpr std::string_view ROOF_DEFAULT_MARK = "10KRL";
inline constexpr std::string_view ROOF_WIDE_PIPE_MARK = "15KRL";
inline constexpr double ROOF_WIDE_PIPE_DIAMETER_MM = 250;
inline constexpr double ROOF_SUPPLY_VOLTAGE = 220.0;
// 220² / 230² in double precision; the roof cable lines use this value, which differs from the
// pipe catalogue's factor AC in the last bit.
inline constexpr double ROOF_VOLTAGE_FACTOR = 0.9149338374291115;
// Rated breaker currents for roofs, A, ascending; a larger current still gets the last one.
inline constexpr std::array<int, 11> ROOF_BREAKER_NOMINALS = {6,  10, 16, 20, 25, 32,
                                                              40, 50, 63, 80, 100};
// A longer cable is split into sections no longer than this, m.
inline constexpr int ROOF_SECTION_LIMIT_M = 70;
// The starting current per metre is the breaker current of this rating over the circuit length.
inline constexpr double ROOF_REFERENCE_BREAKER_CURRENT = 16.0;
// Added to every run and every section, m.
inline constexpr int ROOF_END_ALLOWANCE_M = 1;
// The jacket of the marks on roof documents, and the one that gives the short mark of the
// circuit-length table.
inline constexpr std::string_view ROOF_MARK_JACKET = "термопласт";
inline constexpr std::string_view ROOF_REFERENCE_JACKET = "0";

// ---------------------------------------------------------------------------------------------
// Insulation and jackets
// ---------------------------------------------------------------------------------------------

inline constexpr std::array<std::string_view, 5> INSULATION_MATERIALS{
    "Минеральная вата", "Пенополиуретан", "Маты из стекловолокна", "URSA M-25", "Другое"};

struct MaterialLambda {
    std::string_view material;
    double lambda;
};
// Conductivity offered when a material is chosen, W/(m·°C); "Другое" has no entry.
inline constexpr std::array<MaterialLambda, 4> MATERIAL_LAMBDA{{
    {"Минеральная вата", 0.05},
    {"Пенополиуретан", 0.035},
    {"Маты из стекловолокна", 0.04},
    {"URSA M-25", 0.036},
}};

// MATERIAL_LAMBDA of a material name as the material list shows it (exact match), or nothing.
std::optional<double> material_lambda(std::string_view material);

// Materials whose conductivity is corrected for temperature, lower case; compare with the
// trimmed, lower-cased material name.
inline constexpr std::array<std::string_view, 4> ALLOWED_MATERIALS{
    "пенополиуретан", "минеральная вата", "маты из стекловолокна", "ursa m-25"};

inline constexpr std::array<std::string_view, 2> JACKET_TYPES{"Термопласт", "Фторполимер"};

// ---------------------------------------------------------------------------------------------
// Heat loss by the standard method (series resistances of insulation and outside air film)
// ---------------------------------------------------------------------------------------------

// How a segment's heat loss is worked out, as projects and the command line name it: the
// conduction-only formula ("simplified", what every project calculated before the choice existed)
// or insulation, cladding and outside air film in series ("standard").
inline constexpr std::string_view METHOD_SIMPLIFIED = "simplified";
inline constexpr std::string_view METHOD_STANDARD = "standard";
inline constexpr std::array<std::string_view, 2> HEAT_LOSS_METHODS{METHOD_SIMPLIFIED,
                                                                   METHOD_STANDARD};
// What the pages and documents call them, in the order of HEAT_LOSS_METHODS.
inline constexpr std::array<std::string_view, 2> HEAT_LOSS_METHOD_LABELS{
    "Упрощённая", "IEEE 515 / IEC 60079-30-2"};

// The label of a method name; the simplified one's for anything else.
std::string_view heat_loss_method_label(std::string_view method);

// An outdoor design wind commonly taken for trace heating, m/s; 0 means still air (indoors).
inline constexpr double DEFAULT_WIND_SPEED = 10.0;

struct Cladding {
    std::string_view name;
    double emissivity; // total hemispherical emittance of the outer surface
};
// The weather barrier over the insulation and the emittance of its weathered surface. The
// figures are the usual handbook values for the surface class (commercial aluminium sheet about
// 0.1, galvanised steel sheet after weathering about 0.3, paints and plastics about 0.9); without
// a cladding the outer surface is the insulation's own facing or mastic, or the pipe steel of a
// bare pipe, both close to 0.9.
inline constexpr std::array<Cladding, 4> CLADDINGS{{
    {"Оцинкованная сталь", 0.3},
    {"Алюминий", 0.1},
    {"Окрашенный металл / пластик", 0.9},
    {"Без покрытия", 0.9},
}};
inline constexpr std::array<std::string_view, 4> CLADDING_NAMES{
    CLADDINGS[0].name, CLADDINGS[1].name, CLADDINGS[2].name, CLADDINGS[3].name};

// The emittance of a cladding name as the list shows it; the highest of the list (the most
// heat lost by radiation) for a name that is not in it.
double cladding_emissivity(std::string_view cladding);

// Conductivity of an insulation class against its mean temperature, k(T) = k25 + slope × (T −
// 25 °C), where k25 is the conductivity the engineer entered for the product (the figure
// catalogues declare, at 25 °C). The slopes are those of the linear design formulae
// λ = a + b·t_m for these material classes in the Russian code for thermal insulation of
// equipment and pipelines (СП 61.13330.2012, its table of insulation materials): mineral wool
// mats and sections b ≈ 0.0002, glass-fibre mats b ≈ 0.00025, polyurethane foam b ≈ 0.00015
// W/(m·K²). The range is where the class is used and the formula holds; outside it the
// calculation refuses rather than extrapolates.
struct ConductivityCurve {
    std::string_view material;
    double slope; // W/(m·K) per K of mean temperature
    double t_min; // °C
    double t_max; // °C
};
inline constexpr double CURVE_REFERENCE_T = 25.0;
inline constexpr std::array<ConductivityCurve, 4> CONDUCTIVITY_CURVES{{
    {"Минеральная вата", 0.0002, -180.0, 600.0},
    {"Пенополиуретан", 0.00015, -180.0, 130.0},
    {"Маты из стекловолокна", 0.00025, -60.0, 180.0},
    {"URSA M-25", 0.00025, -60.0, 180.0},
}};

// The curve of a material as the list shows it; nothing for "Другое" or any other name, whose
// entered conductivity is taken as constant.
const ConductivityCurve* conductivity_curve(std::string_view material);

// ---------------------------------------------------------------------------------------------
// Input defaults (fields named after the input widgets)
// ---------------------------------------------------------------------------------------------

struct DefaultValues {
    double diameter_mm = 50.0;
    double length_mm = 20000.0;
    double wall_mm = 3.0;
    double ins_thick_mm = 30.0;
    double req_temp_c = 20.0;
    double prod_max_c = 60.0;
    double env_min_c = -30.0;
    double env_max_c = 30.0;
    double exposure_max_c = 120.0;
    double min_on_c = -20.0;
    double safety_factor = 1.2;
    double spiral_k_max = 1.0;
    double burial_depth = 0.0;
};
inline constexpr DefaultValues DEFAULT_VALUES{};

// A spiral factor this close to 1.0 counts as straight laying, in the input checks and in the
// search alike; the factor comes from a spin box with two decimals, so the tolerance only
// absorbs representation noise.
inline constexpr double SPIRAL_TOLERANCE = 1e-9;

// ---------------------------------------------------------------------------------------------
// Interface constants
// ---------------------------------------------------------------------------------------------

inline constexpr int SPLASH_MS = 800;
inline constexpr int WINDOW_MIN_WIDTH = 900;
inline constexpr int WINDOW_MIN_HEIGHT = 750;

// Qt style sheets (UTF-8 text, ready for setStyleSheet).
extern const std::string_view APP_STYLESHEET;
extern const std::string_view DIALOG_STYLESHEET;

// ---------------------------------------------------------------------------------------------
// Catalogue lookups
// ---------------------------------------------------------------------------------------------

// Project mark -> distribution mark: "10KRL" with "Термопласт" -> "33ТЛКЛ2-ВТ", with jacket "0"
// the short form "33ТЛКЛ". Empty or "err" -> "—"; anything that is no project mark comes back
// unchanged. Never fails.
std::string format_cable_mark(std::string_view base_mark, std::string_view jacket);

// Straight line through (−20 °C, minl) and (+10 °C, maxl), extended on both sides.
double st_curr(double minl, double maxl, double temp);

// First and second circuit-length limit of a mark at a temperature, metres.
struct Limits {
    double first;
    double second;
    constexpr bool operator==(const Limits&) const = default;
};

// Accepts a project mark (10KRL) or a short distribution mark (33ТЛКЛ). Throws
// std::out_of_range when the mark has no len_min row.
Limits get_limits(std::string_view mark, double temp);

} // namespace fervandix::config
