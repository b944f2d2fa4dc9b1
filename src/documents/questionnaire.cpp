#include "documents/questionnaire.h"

#include "utils/number_format.h"
#include "utils/text_utils.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace fervandix::documents {

namespace {

constexpr std::string_view DOC_FONT = "Times New Roman";
constexpr double DOC_FONT_PT = 14.0;

// Fixed-point with a decimal comma, as the questionnaire shows numbers.
std::string comma(double value, int decimals) {
    std::string text = numfmt::fixed(value, decimals);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

std::string f_int(double value) {
    return numfmt::fixed(value, 0);
}

bool matches(const ooxml::Paragraph& paragraph, std::string_view label) {
    return text::trim(paragraph.text()) == label;
}

} // namespace

std::vector<std::pair<std::string, std::string>> questionnaire_values(const models::Segment& s,
                                                                      const models::Segment& used) {
    std::string strands = std::to_string(used.strands);
    if (used.strands != s.strands)
        strands += " (введено: " + std::to_string(s.strands) + ")";
    std::string spiral = comma(used.spiral_k_max, 2);
    if (!(std::fabs(used.spiral_k_max - s.spiral_k_max) < 1e-09))
        spiral += " (введено: " + comma(s.spiral_k_max, 2) + ")";
    const std::string values[] = {
        s.name,
        f_int(s.diameter_mm) + " мм",
        f_int(s.length_mm) + " мм",
        f_int(s.wall_mm) + " мм",
        s.ins_material,
        f_int(s.ins_thick_mm) + " мм",
        comma(s.ins_lambda, 3) + " Вт/м*°С",
        comma(s.t_req, 1) + " °С",
        comma(s.t_prod_max, 1) + " °С",
        comma(s.t_env_min, 1) + " °С",
        comma(s.t_env_max, 1) + " °С",
        comma(s.t_exposure_max, 1) + " °С",
        comma(s.t_min_on, 1) + " °С",
        s.jacket,
        comma(s.safety_factor, 2),
        strands,
        s.two_strands_one_run ? "Да" : "Нет",
        spiral,
        comma(s.burial_depth_m, 1) + " м",
        f_int(s.valves),
        f_int(s.supports),
        f_int(s.flanges),
        f_int(s.drains),
    };
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t i = 0; i < QUESTIONNAIRE_LABELS.size(); ++i)
        out.emplace_back(std::string(QUESTIONNAIRE_LABELS[i]), values[i]);
    return out;
}

ooxml::Status replace_after_label(ooxml::Document& document, std::string_view label,
                                  std::string_view value) {
    auto body = document.paragraphs();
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
                    if (c + 1 < cells.size()) {
                        auto right = cells[c + 1].paragraphs();
                        if (!right.empty()) {
                            if (auto status = right.front().set_text(value); !status.ok())
                                return status;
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
    return {};
}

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

std::filesystem::path system_temp_dir() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path{} : dir;
}

TemplatePath _get_template_or_make_default(const std::filesystem::path& assets_dir,
                                           const std::filesystem::path& temp_dir) {
    TemplatePath out;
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
        for (std::string_view text : {label, std::string_view()}) {
            if (auto added = doc.add_paragraph(text); !added.ok()) {
                out.failure = failure_from(added.error());
                return out;
            }
        }
    }
    _enforce_doc_font(doc);
    auto bytes = doc.save_to_bytes();
    if (!bytes.ok()) {
        out.failure = failure_from(bytes.error());
        return out;
    }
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
    const models::Segment& used = result_used ? *result_used : segment;
    for (const auto& [label, value] : questionnaire_values(segment, used)) {
        if (auto status = replace_after_label(doc, label, value); !status.ok()) {
            out.failure = failure_from(status.error());
            return out;
        }
    }
    out.document.emplace(std::move(opened).value());
    return out;
}

} // namespace fervandix::documents
