// Every formula is written out in full inside the statement, never read back from a column of the
// same statement, so that the server's own typing decides where a division truncates. A short name
// below (hA, qB, tD, ...) always stands for its whole expression in parentheses.
#include "procedures/general/formulas.h"

namespace quorvex::general {

namespace {

std::string round(const std::string& x, const char* digits) { return "ROUND(" + x + ", " + digits + ")"; }
std::string ceiling(const std::string& x) { return "CEILING(" + x + ")"; }
std::string parens(const std::string& x) { return "(" + x + ")"; }

// The IA quantities of one group of a student's IA rows for one paper.
struct Ia {
  std::string sec;     // marks secured, a negative mark counting as 0
  std::string max;     // the components' maxima
  std::string valMax;  // the components' valuation maxima
  std::string pct;     // sec * 100 / max
  std::string pctV;    // sec * 100 / valMax
  std::string scaled;  // each component's mark rescaled from its valuation maximum, rounded
};

Ia iaQuantities(const Sql& q) {
  Ia ia;
  ia.sec = "SUM(CASE WHEN M1.FMARKS11 < 0 THEN 0 ELSE M1.FMARKS11 END)";
  ia.max = "SUM(S1.FSMAXMARKS)";
  ia.valMax = "SUM(S1.FVALMAX)";
  ia.pct = parens(q.divide(ia.sec + " * 100", ia.max));
  ia.pctV = parens(q.divide(ia.sec + " * 100", ia.valMax));
  ia.scaled = "SUM(CASE WHEN M1.FMARKS11 < 0 THEN 0 ELSE " +
              round(q.divide("M1.FMARKS11 * S1.FSMAXMARKS", "S1.FVALMAX"), "0") + " END)";
  return ia;
}

// The awarded figures of sets B to G, from the IA share on.
struct Shares {
  std::string ia50per, marks100, actMarks;
  std::string extMarks2;  // empty: the set has no FEXTMARKS2 and no FUNIVMARKS2
  std::string univMarks, univMarks2;
};

std::vector<Column> previousShareColumns(const Ia& ia, bool valuation, const Shares& s) {
  std::vector<Column> columns = {
      {"FPERCENT", "P1.FPERCENT"},
      {"F50PER", "P1.F50PER"},
      {"FIAMAX", valuation ? ia.valMax : ia.max},
      {"FIAMARKS", ia.sec},
      {"FIAPER", round(valuation ? ia.pctV : ia.pct, "2")},
      {"FIA50PER", s.ia50per},
      {"F100MARKS", s.marks100},
      {"FACTMARKS", s.actMarks},
  };
  if (!s.extMarks2.empty()) columns.push_back({"FEXTMARKS2", s.extMarks2});
  columns.push_back({"FUNIVMARKS", s.univMarks});
  if (!s.extMarks2.empty()) columns.push_back({"FUNIVMARKS2", s.univMarks2});
  return columns;
}

// Set A: both percentages are first scaled to the paper's own maximum.
std::vector<Column> setA(const Sql& q, const Ia& ia, bool firstCase) {
  const std::string prevOfPaper = q.divide("P1.FPERCENT * S2.FSMAXMARKS", "100");
  const std::string iaOfPaper = q.divide(ia.pct + " * S2.FSMAXMARKS", "100");
  const std::string hA = parens(round(q.divide(parens(prevOfPaper), "2"), "2"));
  const std::string iA =
      firstCase ? parens(round(iaOfPaper, "2")) : parens(round(q.divide(parens(iaOfPaper), "2"), "2"));
  return {
      {"FPERCENT", round(prevOfPaper, "2")},
      {"F50PER", hA},
      {"FIAMAX", ia.max},
      {"FIAMARKS", ia.sec},
      {"FIAPER2", round(ia.pct, "2")},
      {"FIAPER", round(iaOfPaper, "2")},
      {"FIA50PER", iA},
      {"F100MARKS", hA + " + " + iA},
      {"FACTMARKS", round(hA + " + " + iA, "0")},
      {"FUNIVMARKS", round(hA + " + " + iA, "0")},
  };
}

// Set B: for some codes the sum out of 100 keeps decimals of the IA share that the marks do not.
std::vector<Column> setB(const Sql& q, const Ia& ia, bool firstCase, int shareDecimals) {
  const std::string iaShare = firstCase ? ia.pct : q.divide(ia.pct, "2");
  const std::string qB = parens(round(iaShare, "0"));
  const std::string d = std::to_string(shareDecimals);
  const std::string act = round(q.divide("(P1.F50PER + " + qB + ") * S2.FMAXMARKS", "100"), "0");
  Shares s;
  s.ia50per = qB;
  s.marks100 = "P1.F50PER + " + round(iaShare, d.c_str());
  s.actMarks = act;
  s.univMarks = round(q.divide(parens(act) + " * S2.FSMAXMARKS", "S2.FMAXMARKS"), "0");
  return previousShareColumns(ia, false, s);
}

// Set C: two decimals throughout, the mark rounded up.
std::vector<Column> setC(const Sql& q, const Ia& ia, bool firstCase) {
  const std::string rC = firstCase ? parens(round(ia.pct, "2")) : parens(round(q.divide(ia.pct, "2"), "2"));
  const std::string act = round(q.divide("(P1.F50PER + " + rC + ") * S2.FMAXMARKS", "100"), "2");
  Shares s;
  s.ia50per = rC;
  s.marks100 = "P1.F50PER + " + rC;
  s.actMarks = act;
  s.univMarks = ceiling(q.divide(parens(act) + " * S2.FSMAXMARKS", "S2.FMAXMARKS"));
  return previousShareColumns(ia, false, s);
}

// Set D, case D1 (code 033 on IA marks only): the IA share rounded to a whole number.
std::vector<Column> setD1(const Sql& q, const Ia& ia) {
  const std::string half = round(q.divide(ia.pct, "2"), "0");
  const std::string scaled = q.divide("(P1.F50PER + " + half + ") * S2.FMAXMARKS", "100");
  Shares s;
  s.ia50per = half;
  s.marks100 = "P1.F50PER + " + half;
  s.actMarks = ceiling(scaled);
  s.univMarks = ceiling(q.divide(parens(round(scaled, "0")) + " * S2.FSMAXMARKS", "S2.FMAXMARKS"));
  return previousShareColumns(ia, false, s);
}

// Set D, case D2: the IA marks are taken off and the rest spread over the paper's external maximum.
std::vector<Column> setD2(const Sql& q, const Ia& ia) {
  const std::string tD = parens("P1.F50PER + " + round(q.divide(ia.pct, "2"), "2"));
  const std::string act = ceiling(q.divide(tD + " * S2.FMAXMARKS", "100"));
  Shares s;
  s.ia50per = round(q.divide(ia.pct, "2"), "2");
  s.marks100 = tD;
  s.actMarks = act;
  s.extMarks2 = act + " - " + ia.sec;
  s.univMarks = ceiling(
      q.divide(parens(act + " - " + ia.sec) + " * S2.FSMAXMARKS", parens("S2.FMAXMARKS - " + ia.max)));
  s.univMarks2 = ceiling(tD + " - " + ia.sec);
  return previousShareColumns(ia, false, s);
}

// The IA marks secured, rescaled from the valuation maxima to the components' maxima.
std::string iaRescaled(const Sql& q, const Ia& ia) {
  return round(q.divide(ia.sec + " * " + ia.max, ia.valMax), "0");
}

// The IA share of sets E to G: half the percentage against the valuation maxima, two decimals.
std::string valuationHalf(const Sql& q, const Ia& ia) { return round(q.divide(ia.pctV, "2"), "2"); }

// Set E: IA measured against the valuation maxima; the mark on the paper's valuation scale.
std::vector<Column> setE(const Sql& q, const Ia& ia) {
  const std::string tE = parens("P1.F50PER + " + valuationHalf(q, ia));
  const std::string act = ceiling(q.divide(tE + " * S2.FMAXMARKS", "100"));
  const std::string xE = parens(act + " - " + iaRescaled(q, ia));
  Shares s;
  s.ia50per = valuationHalf(q, ia);
  s.marks100 = tE;
  s.actMarks = act;
  s.extMarks2 = xE;
  s.univMarks = ceiling(q.divide(
      parens(ceiling(q.divide(xE + " * S2.FVALMAX", parens("S2.FMAXMARKS - " + ia.max)))) + " * 1", "1"));
  s.univMarks2 = ceiling(tE + " - " + ia.scaled);
  return previousShareColumns(ia, true, s);
}

// Set F: the mark is the previous-examination share alone, rounded up; the IA share only shows.
std::vector<Column> setF(const Sql& q, const Ia& ia) {
  const std::string previous = ceiling("P1.F50PER");
  const std::string both = previous + " + " + ceiling(q.divide(ia.pctV, "2"));
  Shares s;
  s.ia50per = valuationHalf(q, ia);
  s.marks100 = both;
  s.actMarks = both;
  s.extMarks2 = previous;
  s.univMarks = previous;
  s.univMarks2 = previous;
  return previousShareColumns(ia, true, s);
}

// Set G: papers whose IA maximum is 10 have the rounded-up sum halved before the IA is taken off.
std::vector<Column> setG(const Sql& q, const Ia& ia) {
  const std::string tG = parens("P1.F50PER + " + valuationHalf(q, ia));
  const std::string k = "(CASE WHEN " + ia.max + " = 10 THEN 2 ELSE 1 END)";
  const std::string act = ceiling(q.divide(ceiling(tG), k));
  const std::string yG = ceiling(act + " - " + iaRescaled(q, ia));
  Shares s;
  s.ia50per = valuationHalf(q, ia);
  s.marks100 = tG;
  s.actMarks = act;
  s.extMarks2 = yG;
  s.univMarks = yG;
  s.univMarks2 = yG;
  return previousShareColumns(ia, true, s);
}

}  // namespace

std::vector<Column> formulaColumns(const Sql& q, const UniversityRules& rules, bool iaOnly,
                                   std::string_view examNo) {
  const Ia ia = iaQuantities(q);
  const bool firstCase = takesFirstFormulaCase(rules, iaOnly, examNo);
  switch (*rules.formulaSet) {
    case FormulaSet::A: return setA(q, ia, firstCase);
    case FormulaSet::B: return setB(q, ia, firstCase, rules.setBIaShareDecimals);
    case FormulaSet::C: return setC(q, ia, firstCase);
    case FormulaSet::D: return firstCase ? setD1(q, ia) : setD2(q, ia);
    case FormulaSet::E: return setE(q, ia);
    case FormulaSet::F: return setF(q, ia);
    case FormulaSet::G: return setG(q, ia);
  }
  return {};
}

}  // namespace quorvex::general
