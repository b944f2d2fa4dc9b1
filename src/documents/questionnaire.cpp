/*
 * Fills a questionnaire by finding known label paragraphs and writing the segment's values next to
 * them. build_questionnaire() drives it: it gets a template path, opens that file, pairs labels
 * with values and replaces them one at a time. Without a shipped template a default one is written
 * to the temporary folder and then opened like any other. Labels, values and the default template
 * all follow the order of QUESTIONNAIRE_LABELS. The filled document is returned to the caller
 * unsaved, and the first error ends the work with a failure.
 */
#include "documents/questionnaire.h"

#include "config/constants.h"
#include "models/input_fields.h"
#include "utils/number_format.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace fervandix::documents {

namespace {

constexpr std::string_view DOC_FONT = "Times New Roman";
constexpr double DOC_FONT_PT = 14.0;

// An entered number as it was entered, with the decimal comma the questionnaire uses: the
// customer compares these lines with his own data, so no decimal he gave may be rounded away.
std::string entered(double value, std::string_view key) {
    // The number of decimals comes from the input field's own description, so the key has to name
    // the same field as the value.
    return numfmt::trimmed_comma(value, models::pipe_field(key).decimals);
}

// The whole trimmed paragraph must equal the label; a label inside a longer sentence is not a
// match.
bool matches(const ooxml::Paragraph& paragraph, std::string_view label) {
    return text::trim(paragraph.text()) == label;
}

} // namespace

// `s` holds what was entered and `used` what the calculation worked with. Where strands or spiral
// factor differ, both are shown: 1 strand entered and 2 used gives "2 (введено: 1)".
std::vector<std::pair<std::string, std::string>> questionnaire_values(const models::Segment& s,
                                                                      const models::Segment& used) {
    std::string strands = std::to_string(used.strands);
    if (used.strands != s.strands)
        strands += " (введено: " + std::to_string(s.strands) + ")";
    std::string spiral = entered(used.spiral_k_max, "spiral_k_max");
    // The tolerance keeps tiny floating-point differences from showing as a change. Written as a
    // negated "less than", the test also treats NaN as different, since comparisons with NaN are
    // false.
    if (!(std::fabs(used.spiral_k_max - s.spiral_k_max) < 1e-09))
        spiral += " (введено: " + entered(s.spiral_k_max, "spiral_k_max") + ")";
    // Wind and cladding count under the standard method only; under the simplified one they
    // would read as data the figures rest on.
    const bool standard = s.heat_loss_method == config::METHOD_STANDARD;
    // The order must match QUESTIONNAIRE_LABELS, because the loop below pairs them by index alone.
    // A label added without its value here would make that loop read past the array.
    const std::string values[] = {
        s.name,
        entered(s.diameter_mm, "diameter_mm") + " мм",
        entered(s.length_mm, "length_mm") + " мм",
        entered(s.wall_mm, "wall_mm") + " мм",
        s.ins_material,
        entered(s.ins_thick_mm, "ins_thick_mm") + " мм",
        entered(s.ins_lambda, "ins_lambda") + " Вт/м*°С",
        std::string(config::heat_loss_method_label(s.heat_loss_method)),
        standard ? entered(s.wind_speed_m_s, "wind_speed_m_s") + " м/с" : std::string("—"),
        standard ? s.cladding : std::string("—"),
        entered(s.t_req, "t_req") + " °С",
        entered(s.t_prod_max, "t_prod_max") + " °С",
        entered(s.t_env_min, "t_env_min") + " °С",
        entered(s.t_env_max, "t_env_max") + " °С",
        entered(s.t_exposure_max, "t_exposure_max") + " °С",
        entered(s.t_min_on, "t_min_on") + " °С",
        s.jacket,
        entered(s.safety_factor, "safety_factor"),
        strands,
        s.two_strands_one_run ? "Да" : "Нет",
        spiral,
        entered(s.burial_depth_m, "burial_depth_m") + " м",
        entered(s.valves, "valves"),
        entered(s.supports, "supports"),
        entered(s.flanges, "flanges"),
        entered(s.drains, "drains"),
    };
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < QUESTIONNAIRE_LABELS.size(); ++i)
        out.emplace_back(std::string(QUESTIONNAIRE_LABELS[i]), values[i]);
    return out;
}

// Writes the value at every place where the label stands, first in the document's paragraphs and
// then in its tables. Replacements made before an error stay in the document, so the caller drops
// it on failure.
ooxml::Status replace_after_label(ooxml::Document& document, std::string_view label,
                                  std::string_view value) {
    auto body = document.paragraphs();
    // Stopping one short leaves out a label in the last paragraph, which has nothing after it to
    // fill. Adding on the left side also avoids a wrap when the list is empty.
    for (std::size_t i = 0; i + 1 < body.size(); ++i) {
        if (matches(body[i], label)) {
            if (auto status = body[i + 1].set_text(value); !status.ok())
                return status;
        }
    }
    for (const ooxml::Table& table : document.tables()) {
        for (const ooxml::TableRow& row : table.rows()) {
            auto cells = row.cells();
            for (std::size_t c = 0; c < cells.size(); ++c) {
                auto paragraphs = cells[c].paragraphs();
                for (std::size_t k = 0; k < paragraphs.size(); ++k) {
                    if (!matches(paragraphs[k], label))
                        continue;
                    // The cell to the right is preferred. In the last column, or when that cell
                    // has no paragraph, the value goes to the next paragraph of the label's own
                    // cell.
                    if (c + 1 < cells.size()) {
                        auto right = cells[c + 1].paragraphs();
                        if (!right.empty()) {
                            if (auto status = right.front().set_text(value); !status.ok())
                                return status;
                            // Without this the value would also overwrite the paragraph below the
                            // label in the same cell.
                            continue;
                        }
                    }
                    if (k + 1 < paragraphs.size()) {
                        if (auto status = paragraphs[k + 1].set_text(value); !status.ok())
                            return status;
                    }
                }
            }
        }
    }
    // A label that was not found is no error, so a template may leave out some of the lines.
    return {};
}

// Sets the font on the Normal style and on each run too, because formatting on a run takes
// precedence over its style. The results are ignored: a font that cannot be set does not stop the
// export.
void _enforce_doc_font(ooxml::Document& document) {
    if (document.has_styles())
        (void)document.set_normal_font(DOC_FONT, DOC_FONT_PT);
    auto runs_of = [](const std::vector<ooxml::Paragraph>& paragraphs) {
        for (const ooxml::Paragraph& paragraph : paragraphs) {
            for (ooxml::Run run : paragraph.runs())
                (void)run.set_font(DOC_FONT, DOC_FONT_PT);
        }
    };
    runs_of(document.paragraphs());
    for (const ooxml::Table& table : document.tables()) {
        for (const ooxml::TableRow& row : table.rows()) {
            for (const ooxml::TableCell& cell : row.cells())
                runs_of(cell.paragraphs());
        }
    }
}

// An empty path stands for "no temporary folder"; _get_template_or_make_default() turns it into a
// failure when it has to write a template.
std::filesystem::path system_temp_dir() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path{} : dir;
}

TemplatePath _get_template_or_make_default(const std::filesystem::path& assets_dir,
                                           const std::filesystem::path& temp_dir) {
    TemplatePath out;
    // Assigns and tests in one step, so a template that is found leaves the temporary folder
    // untouched.
    if ((out.path = find_template(TemplateKind::Questionnaire, assets_dir)))
        return out;
    auto made = ooxml::Document::blank();
    if (!made.ok()) {
        out.failure = failure_from(made.error());
        return out;
    }
    ooxml::Document& doc = made.value();
    (void)doc.set_normal_font(DOC_FONT, DOC_FONT_PT);
    for (std::string_view label : QUESTIONNAIRE_LABELS) {
        // Each label is followed by an empty paragraph, which is the one replace_after_label()
        // fills. Without it the value would overwrite the next label.
        for (std::string_view text : {label, std::string_view()}) {
            if (auto added = doc.add_paragraph(text); !added.ok()) {
                out.failure = failure_from(added.error());
                return out;
            }
        }
    }
    // Has to come after the paragraphs are added, since it only reaches runs that already exist.
    _enforce_doc_font(doc);
    auto bytes = doc.save_to_bytes();
    if (!bytes.ok()) {
        out.failure = failure_from(bytes.error());
        return out;
    }
    // Checked only here, so a missing temporary folder does not matter while a shipped template is
    // found.
    if (temp_dir.empty()) {
        out.failure = Failure{"не найдена временная папка"};
        return out;
    }
    const std::filesystem::path target = temp_dir / fileio::path_from_utf8(FALLBACK_QUESTIONNAIRE);
    // A new file renamed over the old name: a link placed there is replaced, not followed.
    if (const fileio::Status written = fileio::write_file_atomic(target, bytes.value()); !written) {
        out.failure = failure_from(written.error());
        return out;
    }
    out.path = target;
    return out;
}

Built<ooxml::Document> build_questionnaire(const models::Segment& segment,
                                           const std::optional<models::Segment>& result_used,
                                           const std::filesystem::path& assets_dir,
                                           const std::filesystem::path& temp_dir) {
    Built<ooxml::Document> out;
    // When no failure is set, the path always holds a value, and the dereference below relies on
    // that.
    TemplatePath source = _get_template_or_make_default(assets_dir, temp_dir);
    if (source.failure) {
        out.failure = std::move(source.failure);
        return out;
    }
    auto opened = ooxml::Document::open_file(fileio::path_to_utf8(*source.path));
    if (!opened.ok()) {
        out.failure = failure_from(opened.error());
        return out;
    }
    ooxml::Document& doc = opened.value();
    // Without a calculation result the entered segment stands in for the used one, so equal values
    // bring no "введено" remark.
    const models::Segment& used = result_used ? *result_used : segment;
    for (const auto& [label, value] : questionnaire_values(segment, used)) {
        if (auto status = replace_after_label(doc, label, value); !status.ok()) {
            out.failure = failure_from(status.error());
            return out;
        }
    }
    // The document is moved out only after the loop, because `doc` refers to the value inside
    // `opened`. On the earlier returns it stays unset, so ok() is false.
    out.document.emplace(std::move(opened).value());
    return out;
}

} // namespace fervandix::documents
