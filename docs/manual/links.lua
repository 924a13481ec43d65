-- The chapters link to each other as .md files (so the links work in the source tree);
-- the HTML pages link to the .html files that pandoc makes of them.
function Link(el)
  if not el.target:match("^%a[%w+.-]*:") then
    el.target = el.target:gsub("%.md$", ".html"):gsub("%.md#", ".html#")
  end
  return el
end
