function [v, made, why] = contractValue(text)
% CONTRACTVALUE  The value that a contract writes <class>:<dims>[=<values>] (see
% plugins/contracts.def): [V, MADE, WHY]; MADE is false, and WHY says why, for a value this
% host does not make (an array too large to hold).
  t = regexp(text, '^(\w+):([0-9x]+)((?:=.*)?)$', 'tokens', 'once');
  if isempty(t)
    error('contractValue: "%s" is not <class>:<dims>[=<values>]', text);
  end
  [cls, dims, values] = deal(t{1}, str2double(strsplit(t{2}, 'x')), t{3});
  v = [];
  made = prod(dims) <= 2 ^ 24;
  why = '';
  if !made
    why = sprintf('%s: an array of %g elements is too large to make here', text, prod(dims));
    return;
  end
  x = zeros(dims);
  if !isempty(values)
    given = str2double(strsplit(values(2:end), ','));
    if numel(given) == 1
      x(:) = given;
    elseif numel(given) == numel(x)
      x(:) = given;
    else
      error('contractValue: "%s" has %d values for %d elements', text, numel(given), numel(x));
    end
  end
  switch cls
    case {'double', 'single', 'int8', 'uint8', 'int16', 'uint16', 'int32', 'uint32', 'int64', 'uint64'}
      v = cast(x, cls);
    case 'logical'
      v = x != 0;
    case 'char'
      v = char(x);
    case 'complex'
      v = complex(x, ones(dims));
    case 'sparse'
      v = sparse(x);
    case 'cell'
      v = cell(dims);
    case 'struct'
      v = repmat(struct(), dims);
    otherwise
      error('contractValue: "%s" has no class %s', text, cls);
  end
end
